#pragma once
// Haptic pulses of the device. Every pulse is recorded (tests, the snapshot, the debug overlay);
// a backend plays it where the machine can: a game controller's rumble on the desktop.
#include <memory>
#include <string>
#include <vector>

namespace zumbra {

enum class HapticKind { RigidImpact = 0 };

class IHapticsBackend {
public:
    virtual ~IHapticsBackend() = default;
    // True when the pulse reached a device.
    virtual bool Play(HapticKind kind) = 0;
    // What plays the pulses, for the debug overlay ("none", "controller rumble: <name>").
    virtual std::string Describe() const = 0;
};

// The haptics of one engine context.
class Haptics {
public:
    static Haptics& Get();

    // Records the pulse and hands it to the backend, if any.
    void Pulse(HapticKind kind);
    void SetBackend(std::unique_ptr<IHapticsBackend> backend);
    std::string Describe() const;

    int pulses() const { return int(times_.size()); }
    int played() const { return played_; }  // pulses a device played
    const std::vector<double>& pulseTimes() const { return times_; }  // engine real-time seconds
    void Clear();

private:
    std::unique_ptr<IHapticsBackend> backend_;
    std::vector<double> times_;
    int played_ = 0;
};

// A connected game controller's rumble: a short strong pulse. Opens the controller subsystem on
// first use and follows controllers plugged in or out; without a controller nothing plays.
std::unique_ptr<IHapticsBackend> MakeControllerRumble();

}  // namespace zumbra
