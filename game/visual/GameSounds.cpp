/*
 * Synthesises the game's music, loops and effects from tones and noise, and hands them out by
 * name. Clip looks in its cache, then among the baked clips, and only then runs the recipe; what
 * it finds is kept and shared by later callers. Make goes straight to the recipe and builds a new
 * clip on every call. A recipe layers its sounds at offsets in seconds into one buffer, then
 * finishes it; loops fill their buffer, while one-shots are trimmed to length.
 */
#include "game/visual/GameSounds.h"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>

#include "engine/audio/BakedClips.h"
#include "engine/audio/SoundSynth.h"

namespace zumbra::game {

namespace {

using W = SoundSynth::Wave;

// Equal temperament: 12 semitones double the frequency, so 0 gives 440 Hz, 12 gives 880 Hz and 3
// gives about 523 Hz, the C above. Negative values go down.
float Note(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f);
}

// C major pentatonic melody over C–Am–F–G, 120 BPM, 8 bars: 16 s that loop seamlessly.
std::shared_ptr<AudioClip> Music() {
    // The length has to match the score: 8 bars of 4 beats at 0.5 s make 16 s. Changing the tempo
    // or the bar count means changing this too, or the loop gains a gap or loses its end.
    SoundSynth s(16.0f, 44100, 3);
    const float beat = 0.5f;
    const int roots[4] = {-21, -24, -28, -26};  // C3, A2, F2, G2
    const int chords[4][3] = {{3, 7, 10}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}};
    // The four chords are played through twice: bar 5, for example, takes chord 1 and starts at 10
    // s.
    for (int bar = 0; bar < 8; ++bar) {
        const int c = bar % 4;
        const float t0 = float(bar) * 4 * beat;
        for (int b = 0; b < 4; ++b)
            s.Tone(t0 + float(b) * beat, beat * 0.9f, Note(roots[c]), Note(roots[c]), W::Sine, 0.35f, 0.01f,
                   0.2f);
        // The chord is held for the whole bar, quietly and with slow fades, so neighbouring chords
        // meet without a hard edge.
        for (int k = 0; k < 3; ++k)
            s.Tone(t0, 4 * beat, Note(chords[c][k]), Note(chords[c][k]), W::Triangle, 0.06f, 0.3f, 0.6f);
    }
    const int melody[32] = {15, 12, 10, 7,  10, 12, 15, 19, 12, 10, 7,  5,  7,  10, 12, 10,
                            8,  10, 12, 15, 12, 10, 8,  5,  7,  10, 12, 14, 15, 14, 12, 10};
    // One note per beat, so the table needs 4 entries for each bar: entry 16 lands at 8 s, where
    // the chords start over.
    for (int i = 0; i < 32; ++i)
        s.Tone(float(i) * beat, beat * 0.8f, Note(melody[i]), Note(melody[i]), W::Triangle, 0.22f, 0.01f,
               0.3f, 5.0f, 0.004f);
    return s.Finish("Music", 0.6f);
}

std::shared_ptr<AudioClip> Ambient() {
    SoundSynth s(8.0f, 44100, 5);
    s.Noise(0, 8.0f, 0.5f, 0.04f, 0, 0, 0.25f);  // slow waves: two swells per loop
    // Start times of the bird calls, unevenly spaced so the loop sounds less regular. The last
    // call ends at 6.81 s, well before the 8 s seam.
    const float chirps[5] = {0.7f, 2.3f, 3.1f, 5.2f, 6.6f};
    for (float t : chirps) {
        s.Tone(t, 0.09f, 2600, 3400, W::Sine, 0.12f, 0.005f, 0.04f);
        // The second half of the call starts 0.04 s after the first one ends and sits a little
        // higher.
        s.Tone(t + 0.13f, 0.08f, 2900, 3600, W::Sine, 0.1f, 0.005f, 0.04f);
    }
    return s.Finish("Ambient", 0.5f);
}

// Builds the clip for a name, or returns null when no branch matches. Loops return early because
// their buffer is exactly one period long; the one-shots fall through to the shared trimming at
// the end.
std::shared_ptr<AudioClip> Recipe(const std::string& n) {
    if (n == "Music") return Music();
    if (n == "Ambient") return Ambient();
    if (n == "BeeMovement") {  // 180 Hz and 6 Hz vibrato fit 2 s exactly: a seamless loop
        SoundSynth s(2.0f);
        s.Tone(0, 2.0f, 180, 180, W::Saw, 0.5f, 0, 0, 6.0f, 0.02f)
            .Tone(0, 2.0f, 360, 360, W::Sine, 0.15f, 0, 0, 6.0f, 0.02f);
        return s.Finish(n, 0.5f);
    }
    if (n == "WindMillLoop") {
        SoundSynth s(2.0f, 44100, 9);
        // Everything fits the 2 s loop a whole number of times: 95 Hz gives 190 cycles and the 2
        // Hz wobble gives 4. A frequency that leaves a fraction of a cycle would click at the
        // seam.
        s.Noise(0, 2.0f, 0.6f, 0.08f, 0, 0, 2.0f)
            .Tone(0, 2.0f, 95, 95, W::Triangle, 0.12f, 0, 0, 2.0f, 0.05f);
        return s.Finish(n, 0.45f);
    }
    // One-shots share a one-second buffer, so len must not exceed 1; each branch sets it to the
    // length to keep.
    SoundSynth s(1.0f);
    float len = 0.5f;
    if (n == "FlowerEat") {
        len = 0.36f;
        for (int i = 0; i < 3; ++i) s.Noise(0.12f * float(i), 0.07f, 0.8f, 0.35f, 0.003f, 0.04f);
    } else if (n == "FlowerGrow") {
        len = 0.5f;
        s.Tone(0, 0.5f, 420, 940, W::Sine, 0.6f, 0.02f, 0.2f)
            .Tone(0.1f, 0.4f, 1260, 1880, W::Sine, 0.15f, 0.02f, 0.2f);
    } else if (n == "Honey") {
        len = 0.14f;
        s.Tone(0, 0.14f, 880, 1320, W::Sine, 0.8f, 0.003f, 0.09f);
    } else if (n == "NewLand") {
        len = 0.9f;
        const int arp[4] = {3, 7, 10, 15};
        // Later notes start later but are shortened by the same amount, so all four end together
        // at 0.9 s as a full chord.
        for (int i = 0; i < 4; ++i)
            s.Tone(0.12f * float(i), 0.9f - 0.12f * float(i), Note(arp[i]), Note(arp[i]), W::Triangle, 0.4f,
                   0.005f, 0.4f);
    } else if (n == "LevelUnlocked") {
        len = 1.0f;
        const int arp[5] = {3, 7, 10, 15, 19};
        for (int i = 0; i < 5; ++i)
            s.Tone(0.09f * float(i), 0.3f, Note(arp[i]), Note(arp[i]), W::Square, 0.18f, 0.005f, 0.12f);
        // The closing chord enters at 0.45 s, over the tail of the run, and lasts exactly to the
        // end of the buffer.
        for (int k : {15, 19, 22}) s.Tone(0.45f, 0.55f, Note(k), Note(k), W::Triangle, 0.25f, 0.01f, 0.4f);
    } else if (n == "ExitWorld") {
        len = 1.0f;
        s.Tone(0, 1.0f, 300, 1200, W::Saw, 0.25f, 0.05f, 0.3f).Noise(0, 1.0f, 0.2f, 0.3f, 0.4f, 0.4f);
        for (int k : {15, 19, 22}) s.Tone(0.5f, 0.5f, Note(k), Note(k), W::Triangle, 0.25f, 0.02f, 0.3f);
    } else if (n == "OpenHive") {
        len = 0.6f;
        s.Tone(0, 0.08f, 180, 120, W::Sine, 0.8f, 0.002f, 0.06f)
            .Tone(0.12f, 0.08f, 170, 110, W::Sine, 0.7f, 0.002f, 0.06f);
        s.Tone(0.2f, 0.4f, 220, 240, W::Saw, 0.2f, 0.05f, 0.2f, 7.0f, 0.03f);
    } else if (n == "HelperBeeCollect") {
        len = 0.3f;
        // Collecting sweeps up and using sweeps down with otherwise equal settings, so the two are
        // heard as a pair.
        s.Tone(0, 0.3f, 700, 1500, W::Triangle, 0.6f, 0.01f, 0.15f, 12.0f, 0.03f);
    } else if (n == "HelperBeeUse") {
        len = 0.3f;
        s.Tone(0, 0.3f, 1400, 650, W::Triangle, 0.6f, 0.01f, 0.15f, 12.0f, 0.03f);
    } else if (n == "BuySwarmBee") {
        len = 0.6f;
        s.Tone(0, 0.12f, 1568, 1568, W::Square, 0.3f, 0.002f, 0.08f)
            .Tone(0.1f, 0.2f, 2093, 2093, W::Square, 0.3f, 0.002f, 0.15f);
        s.Tone(0.2f, 0.4f, 200, 260, W::Saw, 0.25f, 0.05f, 0.2f, 8.0f, 0.03f);
    } else if (n == "OpenGift") {
        len = 0.7f;
        const int arp[5] = {15, 19, 22, 27, 31};
        for (int i = 0; i < 5; ++i)
            s.Tone(0.08f * float(i), 0.35f, Note(arp[i]), Note(arp[i]), W::Sine, 0.35f, 0.003f, 0.25f);
    } else if (n == "FallingGift") {
        len = 1.0f;
        s.Tone(0, 1.0f, 1800, 500, W::Sine, 0.5f, 0.02f, 0.2f);
    } else if (n == "OpenPadlock") {
        len = 0.3f;
        s.Noise(0, 0.04f, 0.9f, 0.9f, 0.001f, 0.03f).Noise(0.14f, 0.05f, 0.9f, 0.7f, 0.001f, 0.04f);
        s.Tone(0.14f, 0.16f, 2400, 2300, W::Sine, 0.2f, 0.001f, 0.12f);
    } else if (n == "OpenChest") {
        len = 0.8f;
        s.Tone(0, 0.35f, 140, 220, W::Saw, 0.3f, 0.05f, 0.1f, 9.0f, 0.06f);
        for (int i = 0; i < 4; ++i)
            s.Tone(0.35f + 0.08f * float(i), 0.3f, Note(22 + 4 * i), Note(22 + 4 * i), W::Sine, 0.3f, 0.003f,
                   0.2f);
    } else if (n == "OpenCage") {
        len = 0.5f;
        // The three pitches are not multiples of one another, which gives a metallic ring instead
        // of a musical note; each sags by 2%, as from 520 to about 510 Hz.
        for (float f : {520.0f, 1370.0f, 2210.0f})
            s.Tone(0, 0.5f, f, f * 0.98f, W::Sine, 0.3f, 0.001f, 0.45f);
    } else if (n == "UpgradeEating") {
        len = 0.5f;
        for (int i = 0; i < 3; ++i)
            s.Tone(0.12f * float(i), 0.2f, Note(7 + 5 * i), Note(7 + 5 * i), W::Square, 0.22f, 0.003f, 0.12f);
    } else if (n == "UpgradeMagnet") {
        len = 0.6f;
        s.Tone(0, 0.6f, 300, 900, W::Triangle, 0.5f, 0.01f, 0.2f, 9.0f, 0.08f);
    } else if (n == "RestoreFlowersButton") {
        len = 0.8f;
        s.Tone(0, 0.8f, 600, 1600, W::Sine, 0.35f, 0.05f, 0.3f, 14.0f, 0.05f)
            .Noise(0, 0.8f, 0.12f, 0.6f, 0.3f, 0.4f);
    } else if (n == "VipScreenShown") {
        len = 1.0f;
        for (int k : {3, 7, 10, 14})
            s.Tone(0, 1.0f, Note(k), Note(k), W::Triangle, 0.2f, 0.15f, 0.5f, 5.0f, 0.01f);
    } else if (n == "VipTokenLanded") {
        len = 0.4f;
        s.Tone(0, 0.4f, 1760, 1760, W::Sine, 0.6f, 0.002f, 0.35f)
            .Tone(0, 0.4f, 2637, 2637, W::Sine, 0.2f, 0.002f, 0.3f);
    } else {
        return nullptr;
    }
    // Trim the one-second scratch buffer to the sound's length.
    auto clip = s.Finish(n, 0.7f);
    // The min lets this only shorten the clip, never pad it. At 44100 samples a second, a len of
    // 0.5 keeps 22050 samples.
    clip->samples.resize(std::min(clip->samples.size(), std::size_t(len * float(clip->sampleRate))));
    return clip;
}

}  // namespace

// Keep this list in step with the branches of Recipe: each name here has one, and a new sound
// needs both.
std::vector<std::string> GameSounds::Names() {
    return {"Music",          "Ambient",
            "BeeMovement",    "FlowerEat",
            "FlowerGrow",     "Honey",
            "NewLand",        "LevelUnlocked",
            "ExitWorld",      "OpenHive",
            "WindMillLoop",   "HelperBeeCollect",
            "HelperBeeUse",   "BuySwarmBee",
            "OpenGift",       "FallingGift",
            "OpenPadlock",    "OpenChest",
            "OpenCage",       "UpgradeEating",
            "UpgradeMagnet",  "RestoreFlowersButton",
            "VipScreenShown", "VipTokenLanded"};
}

std::shared_ptr<AudioClip> GameSounds::Make(const std::string& name) { return Recipe(name); }

std::shared_ptr<AudioClip> GameSounds::Clip(const std::string& name) {
    // The lock is held while a clip is being built, so two threads asking for the same name build
    // it once; a first request therefore makes other callers wait.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<AudioClip>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    auto clip = BakedClips::Find(name);
    if (!clip) clip = Recipe(name);
    // A null result is not cached, so an unknown name is searched for again on each call.
    if (clip) cache[name] = clip;
    return clip;
}

}  // namespace zumbra::game
