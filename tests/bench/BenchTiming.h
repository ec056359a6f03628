#pragma once
// Timing for the bench: a measurement and its floor run back to back in every round (which goes
// first alternates), and a line gives median and minimum of each and their ratio.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vrp::bench {

inline double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER count;
    ::QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / frequency;
}

inline double Seconds(const std::function<void()>& work) {
    const double start = Now();
    work();
    return Now() - start;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double Min(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

inline std::string Time(double seconds) {
    char text[32];
    if (seconds < 1e-3)
        std::snprintf(text, sizeof text, "%8.2f us", seconds * 1e6);
    else if (seconds < 1)
        std::snprintf(text, sizeof text, "%8.2f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%8.2f s ", seconds);
    return text;
}

inline void PrintHeader() {
    std::printf("%-44s %-23s | %-23s | %s\n", "", "measured median, min", "floor median, min", "ratio median, min");
}

inline void PrintLine(const std::string& name, const std::vector<double>& measured, const std::vector<double>& floor) {
    std::printf("%-44s %s %s | %s %s | %5.2f %5.2f\n", name.c_str(), Time(Median(measured)).c_str(),
                Time(Min(measured)).c_str(), Time(Median(floor)).c_str(), Time(Min(floor)).c_str(),
                Median(measured) / Median(floor), Min(measured) / Min(floor));
    std::fflush(stdout);
}

// The measurement and its floor, interleaved round by round; per operation when count > 1.
inline void Compare(const char* name, int rounds, double count, const std::function<void()>& measured,
                    const std::function<void()>& floor) {
    measured();  // warm: first-time costs (mapping, page faults) belong to no round
    floor();
    std::vector<double> m, f;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            m.push_back(Seconds(measured) / count);
            f.push_back(Seconds(floor) / count);
        } else {
            f.push_back(Seconds(floor) / count);
            m.push_back(Seconds(measured) / count);
        }
    }
    PrintLine(name, m, f);
}

}  // namespace vrp::bench
