#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSourcePool.h"
#include "engine/audio/BakedClips.h"
#include "engine/audio/SoundSynth.h"
#include "engine/audio/sdl/SdlAudio.h"
#include "engine/core/Engine.h"

namespace zumbra {
namespace {

// The mixer on SDL's dummy device (unless another driver is asked for), handed to `engine`; null
// and `error` when no device opens.
SdlAudio* OpenDummyMixer(Engine& engine, std::string& error) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto mixer = SdlAudio::Open(&error);
    SdlAudio* m = mixer.get();
    if (m) engine.SetAudio(std::move(mixer));
    return m;
}

TEST(AudioTest, PositionalVolumeFallsOffLinearlyBetweenMinAndMax) {
    Engine engine;
    SceneObject* o = engine.scene().CreateObject("Source");
    auto* src = o->AddBehaviour<AudioSource>();
    src->volume = 0.8f;
    src->minDistance = 1;
    src->maxDistance = 11;
    struct Case {
        float blend, distance, expected;
    };
    const Case cases[] = {{1, 0, 0.8f},  {1, 1, 0.8f},  {1, 6, 0.4f},    {1, 11, 0.0f},
                          {1, 30, 0.0f}, {0, 30, 0.8f}, {0.5f, 11, 0.4f}};
    for (const Case& c : cases) {
        src->spatialBlend = c.blend;
        EXPECT_NEAR(src->EffectiveVolume({c.distance, 0, 0}), c.expected, 1e-5f)
            << c.blend << " at " << c.distance;
    }
}

TEST(AudioTest, SynthesizedClipsHaveTheirLengthAndPeak) {
    SoundSynth s(0.5f, 22050);
    s.Tone(0, 0.5f, 440, 880, SoundSynth::Wave::Sine, 0.3f).Noise(0.1f, 0.2f, 0.5f, 0.5f);
    auto clip = s.Finish("test", 0.5f);
    EXPECT_NEAR(clip->length(), 0.5f, 1e-4f);
    int peak = 0;
    for (auto v : clip->samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_NEAR(peak, 0.5 * 32767, 2);
    // Deterministic: the same recipe gives the same samples.
    SoundSynth t(0.5f, 22050);
    t.Tone(0, 0.5f, 440, 880, SoundSynth::Wave::Sine, 0.3f).Noise(0.1f, 0.2f, 0.5f, 0.5f);
    EXPECT_EQ(t.Finish("again", 0.5f)->samples, clip->samples);
    // Silence stays silent instead of dividing by zero.
    auto quiet = SoundSynth(0.1f).Finish("quiet");
    for (auto v : quiet->samples) EXPECT_EQ(v, 0);
}

TEST(AudioTest, MixerPlaysAndStopsSourcesOnTheDummyDevice) {
    Engine engine;
    std::string error;
    SdlAudio* m = OpenDummyMixer(engine, error);
    if (!m) GTEST_SKIP() << "no audio device: " << error;
    SceneObject* o = engine.scene().CreateObject("Source");
    auto* src = o->AddBehaviour<AudioSource>();
    SoundSynth s(1.0f);
    s.Tone(0, 1.0f, 440, 440, SoundSynth::Wave::Sine, 0.5f);
    src->clip = s.Finish("beep");
    src->loop = true;
    engine.Frame(0.016f);
    src->Play();
    EXPECT_EQ(m->plays(), 1);
    EXPECT_EQ(m->playingChannels(), 1);
    engine.Frame(0.016f);
    src->Stop();
    EXPECT_EQ(m->playingChannels(), 0);
    // A clip without samples plays nothing and does not fail.
    auto empty = std::make_shared<AudioClip>();
    empty->lengthOverride = 1.0f;
    src->clip = empty;
    src->Play();
    EXPECT_EQ(m->playingChannels(), 0);
    engine.Destroy(o);
    engine.Frame(0.016f);
}

// The device's thread mixes: a one-shot's channel comes free when its samples ran out, a loop's
// stays until it is stopped.
TEST(AudioTest, TheDeviceEndsAOneShotAndPlaysALoopOn) {
    Engine engine;
    std::string error;
    SdlAudio* m = OpenDummyMixer(engine, error);
    if (!m) GTEST_SKIP() << "no audio device: " << error;
    auto clip = SoundSynth(0.05f).Tone(0, 0.05f, 440, 440, SoundSynth::Wave::Sine, 0.5f).Finish("blip");
    auto* shot = engine.scene().CreateObject("Shot")->AddBehaviour<AudioSource>();
    auto* loop = engine.scene().CreateObject("Loop")->AddBehaviour<AudioSource>();
    shot->clip = loop->clip = clip;
    loop->loop = true;
    shot->Play();
    loop->Play();
    EXPECT_EQ(m->playingChannels(), 2);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (m->playingChannels() > 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(m->playingChannels(), 1) << "the one-shot did not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(80));  // past the loop's end
    EXPECT_EQ(m->playingChannels(), 1) << "the loop did not go on";
    loop->Stop();
    EXPECT_EQ(m->playingChannels(), 0);
}

// One-shot players come back when their sound ends: the pool grows only to the sounds heard at
// once, a reused player has a new player's settings, and each scene has its own pool.
TEST(AudioTest, PooledPlayersAreReusedOnlyOnceTheirSoundEnded) {
    Engine engine;
    auto clip = std::make_shared<AudioClip>();
    clip->lengthOverride = 0.1f;
    AudioSourcePool& pool = AudioSourcePool::Of(engine.scene());
    EXPECT_EQ(&AudioSourcePool::Of(engine.scene()), &pool);
    EXPECT_NE(&AudioSourcePool::Of(engine.persistentScene()), &pool);

    AudioSource* a = pool.Take("Honey");
    a->clip = clip;
    a->loop = true;
    a->volume = 0.3f;
    a->spatialBlend = 1.0f;
    a->Play();
    AudioSource* b = pool.Take("Coin");
    EXPECT_NE(a, b) << "a playing player is not handed out";
    b->clip = clip;
    b->Play();
    EXPECT_EQ(b->object().name(), "Coin");
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    EXPECT_TRUE(a->isPlaying()) << "a loop plays on";
    EXPECT_FALSE(b->isPlaying());

    AudioSource* c = pool.Take("Chime");
    EXPECT_EQ(c, b) << "the ended player is taken again";
    EXPECT_EQ(c->object().name(), "Chime");
    EXPECT_EQ(c->clip, nullptr);
    a->Stop();
    AudioSource* d = pool.Take("Honey");
    EXPECT_EQ(d, a);
    EXPECT_FALSE(d->loop);
    EXPECT_FLOAT_EQ(d->volume, 1.0f);
    EXPECT_FLOAT_EQ(d->spatialBlend, 0.0f);
    EXPECT_EQ(pool.size(), 2u);

    engine.Destroy(&c->object());  // someone else destroyed a player: its slot gets a new one
    AudioSource* e = pool.Take("Chime");
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e, d);
    EXPECT_EQ(pool.size(), 2u);
}

// Baked clips come back sample for sample by name; a damaged copy gives none (the caller makes
// the sound instead) rather than reading past its end.
TEST(AudioTest, BakedClipsComeBackByNameAndADamagedCopyGivesNone) {
    SoundSynth s(0.25f, 22050);
    s.Tone(0, 0.25f, 440, 660, SoundSynth::Wave::Saw, 0.4f);
    auto a = s.Finish("Beep");
    auto b = SoundSynth(0.1f).Noise(0, 0.1f, 0.5f, 0.5f).Finish("Hiss");
    b->channels = 2;
    const std::vector<unsigned char> packed = BakedClips::Pack({a, b});
    BakedClips::Register(packed.data(), packed.size());
    for (const auto& want : {a, b}) {
        auto got = BakedClips::Find(want->name);
        ASSERT_NE(got, nullptr) << want->name;
        EXPECT_EQ(got->name, want->name);
        EXPECT_EQ(got->sampleRate, want->sampleRate);
        EXPECT_EQ(got->channels, want->channels);
        EXPECT_TRUE(got->samples == want->samples) << want->name;
    }
    EXPECT_EQ(BakedClips::Find("Bee"), nullptr);
    EXPECT_EQ(BakedClips::Find("Beeps"), nullptr);

    for (std::size_t cut : {std::size_t(3), std::size_t(14), packed.size() / 2, packed.size() - 1}) {
        const std::vector<unsigned char> damaged(packed.begin(), packed.begin() + std::ptrdiff_t(cut));
        BakedClips::Register(damaged.data(), damaged.size());
        EXPECT_EQ(BakedClips::Find("Hiss"), nullptr) << "cut at " << cut;
    }
    BakedClips::Register(nullptr, 0);
    EXPECT_EQ(BakedClips::Find("Beep"), nullptr);
}

}  // namespace
}  // namespace zumbra
