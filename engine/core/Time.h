#pragma once

namespace zumbra {

// Frame time of the running engine. Scaled time drives the game; real time drives the services'
// time-outs and ignores timeScale.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static double time();                  // scaled seconds since start
    static double unscaledTime();          // real seconds since the engine started, at this frame
    static double realtimeSinceStartup();  // same clock as unscaledTime
    static long frameCount();
    static float maximumDeltaTime();       // frame-time clamp
};

}  // namespace zumbra
