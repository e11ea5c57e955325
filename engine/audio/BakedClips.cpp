/*
 * Packs clips into one block of bytes and reads them back by name. Pack writes the magic and a
 * clip count, then for each clip its name, rate, channels, sample count and raw samples, in the
 * machine's own byte order. Find walks the same layout from the start on each call, so the two
 * must change together. The registered bytes are only pointed to and must outlive every Find.
 */
#include "engine/audio/BakedClips.h"

#include <fmt/core.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace zumbra {

namespace {

constexpr char kMagic[8] = {'Z', 'B', 'S', 'N', 'D', 'S', '0', '1'};

struct Blob {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};
Blob& Registered() {
    static Blob blob;
    return blob;
}

template <class T>
void Put(std::vector<unsigned char>& out, const T& v) {
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    out.insert(out.end(), b, b + sizeof v);
}

template <class T>
bool Get(const Blob& b, std::size_t& at, T& v) {
    // Needs at <= b.size, or the subtraction wraps; comparing with what is left also keeps at +
    // sizeof v from overflowing.
    if (sizeof v > b.size - at) return false;
    // Copied because a value may lie unaligned: after a 3-letter name the first clip's rate starts
    // at byte 19.
    std::memcpy(&v, b.data + at, sizeof v);
    at += sizeof v;
    return true;
}

}  // namespace

void BakedClips::Register(const unsigned char* data, std::size_t size) {
    Registered() = {data, size};
}

std::vector<unsigned char> BakedClips::Pack(const std::vector<std::shared_ptr<AudioClip>>& clips) {
    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    Put(out, std::uint32_t(clips.size()));
    for (const auto& c : clips) {
        Put(out, std::uint32_t(c->name.size()));
        out.insert(out.end(), c->name.begin(), c->name.end());
        Put(out, std::int32_t(c->sampleRate));
        Put(out, std::int32_t(c->channels));
        Put(out, std::uint64_t(c->samples.size()));
        const auto* s = reinterpret_cast<const unsigned char*>(c->samples.data());
        out.insert(out.end(), s, s + c->samples.size() * sizeof(std::int16_t));
    }
    return out;
}

std::shared_ptr<AudioClip> BakedClips::Find(std::string_view name) {
    const Blob& b = Registered();
    if (!b.data) return nullptr;
    std::size_t at = sizeof kMagic;
    std::uint32_t count = 0;
    auto damaged = [&] {
        fmt::print(stderr, "audio: the baked clips are damaged at byte {}; sounds are made instead\n", at);
        // Forgets the block, so later calls return null at once and the message is not repeated.
        Registered() = {};
        return nullptr;
    };
    if (b.size < sizeof kMagic || std::memcmp(b.data, kMagic, sizeof kMagic) != 0 || !Get(b, at, count))
        return damaged();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameSize = 0;
        std::int32_t rate = 0, channels = 0;
        std::uint64_t samples = 0;
        if (!Get(b, at, nameSize) || nameSize > b.size - at) return damaged();
        const std::string_view clipName(reinterpret_cast<const char*>(b.data + at), nameSize);
        at += nameSize;
        // The sample count is checked by division, since a damaged 64-bit count times 2 could
        // overflow and pass.
        if (!Get(b, at, rate) || !Get(b, at, channels) || !Get(b, at, samples) ||
            samples > (b.size - at) / sizeof(std::int16_t))
            return damaged();
        // The first of two equal names wins, and damage after the match goes unnoticed.
        if (clipName == name) {
            auto clip = std::make_shared<AudioClip>();
            clip->name = std::string(name);
            clip->sampleRate = rate;
            clip->channels = channels;
            clip->samples.resize(std::size_t(samples));
            std::memcpy(clip->samples.data(), b.data + at, std::size_t(samples) * sizeof(std::int16_t));
            return clip;
        }
        at += std::size_t(samples) * sizeof(std::int16_t);
    }
    return nullptr;
}

}  // namespace zumbra
