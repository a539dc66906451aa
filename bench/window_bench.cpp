// The game in a window as a player runs it: `kerbside --script` on the real clock, offscreen
// (no display here), driving level 1 or sitting in the menu, at all cores, on two and on one.
// Every run is offline with full-screen ads skipped, and its script checks, while it runs, the
// state being timed: the gameplay scene (or the menu) open, the car moving, no full-screen ad
// up. A run whose checks fail is reported as failed and gives no figure, and the program exits
// non-zero. Each run saves screenshots of what it timed (the folder is printed). Figures:
// frames a second from the first frame to the end, the 95th-percentile frame time (from the
// game's own log of its frame times), the process's CPU per frame (every thread, the
// rasteriser's included) against the 16.7 ms of a 60 Hz frame, the 3D view's last resolution,
// the machine's load averages before and after (as `uptime` gives them), and memory every
// second. Each row is run three times in a row and gives the median of each figure.
// Seconds per run: KERBSIDE_BENCH_WINDOW_SECONDS (default 60 for the first row, a quarter of
// that for the others). Runs on two cores or one take the first of the cores this program may
// use (start it under `taskset -c 2-14` to keep it off cores 0 and 1).
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_table.h"
#include "place_level.h"
#include "scaled_level.h"

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

enum class Play { Driving, Menu };

// Level 1 driven down its lane and back, reopened every 8 s: on the pedal (the car must be
// moving by then), on the brake, a little steering. Screenshots in the first and last rounds.
std::string drive_script(double seconds, const std::string& shots) {
    std::string s =
        "network offline\nads viewer skip\n"
        "set field MainMenu.CurrentLevel 1\nset store car1 1\nset store cash 0\nload 2\n"
        "frames 30\n";
    const int rounds = std::max(1, static_cast<int>(seconds / 8.0 + 0.5));
    for (int round = 0; round < rounds; ++round) {
        s += "expect scene Gameplay\n";
        s +=
            "key w down\nwait 1.5\nexpect field Vehicle.speed_kmh > 5\nexpect ad fullscreen none\n";
        if (round == 0 || round == rounds - 1) {
            s += "screenshot " + shots + "-round" + std::to_string(round + 1) + ".png\n";
        }
        s += "key w up\nkey a down\nwait 0.5\nkey a up\n";
        s += "key s down\nwait 1\nkey s up\nkey w down\nwait 1\nkey w up\n";
        s += "key d down\nwait 0.5\nkey d up\nkey s down\nwait 1.5\nkey s up\nwait 1.5\n";
        s += "expect ad fullscreen none\n";
        if (round + 1 < rounds) {
            s += "load 2\nframes 1\n";
        }
    }
    return s + "quit\n";
}

// The menu's main panel, untouched, as long as the run lasts.
std::string menu_script(double seconds, const std::string& shots) {
    std::string s = "network offline\nads viewer skip\nload 1\nframes 1\n";
    const int rounds = std::max(1, static_cast<int>(seconds / 4.0 + 0.5));
    for (int round = 0; round < rounds; ++round) {
        s += "expect scene Menu\nexpect active MenuPanel true\nexpect ad fullscreen none\n";
        if (round == 0 || round == rounds - 1) {
            s += "screenshot " + shots + "-round" + std::to_string(round + 1) + ".png\n";
        }
        s += "wait 4\n";
    }
    return s + "expect ad fullscreen none\nquit\n";
}

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// CPU seconds of every thread of the process so far (user + system).
double process_cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) {
            ticks += std::atof(field.c_str());
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double load_average() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// "load average: 1.00, 2.00, 3.00", as `uptime` prints it.
std::string load_averages() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    double five = 0;
    double fifteen = 0;
    in >> one >> five >> fifteen;
    char text[80];
    std::snprintf(text, sizeof text, "load average: %.2f, %.2f, %.2f", one, five, fifteen);
    return text;
}

// The first `count` cores this program may run on (all of them for 0).
cpu_set_t cores_for(int count, int* used) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int n = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &allowed) && (count == 0 || n < count)) {
            CPU_SET(c, &chosen);
            ++n;
        }
    }
    *used = n;
    return chosen;
}

struct WindowRun {
    std::string name;
    bool ok = false;
    std::string failure;
    long frames = 0;
    double seconds = 0;      // from the first frame drawn to the end
    double cpu_seconds = 0;  // over the same span
    int cores = 0;
    double load_before = 0;
    double load_after = 0;
    int scene_scale = 100;        // the 3D view's last resolution, % of the window's
    double p95_ms = 0;            // the 95th-percentile frame time the game logged
    std::string load_text;        // the three load averages after the run, as `uptime` says
    std::vector<long> memory_kb;  // one sample a second
    std::string shots;
    double fps() const { return seconds > 0 ? static_cast<double>(frames) / seconds : 0; }
    double cpu_ms_per_frame() const {
        return frames > 0 ? cpu_seconds * 1e3 / static_cast<double>(frames) : 0;
    }
    // Growth of memory from the 10th second to the end.
    double growth() const {
        if (memory_kb.size() < 12 || memory_kb[10] <= 0) {
            return 0;
        }
        return static_cast<double>(memory_kb.back() - memory_kb[10]) /
               static_cast<double>(memory_kb[10]);
    }
};

std::string g_folder;

// `assets`: a copy of the assets to play instead of the game's own (empty: its own).
WindowRun run_game(const std::string& name, Play play, double seconds, const char* quality,
                   int cores, const std::string& assets = {}) {
    using Clock = std::chrono::steady_clock;
    WindowRun result;
    result.name = name;
    std::string tag = name + " " + (cores == 0 ? "all" : std::to_string(cores)) + " cores";
    std::replace_if(
        tag.begin(), tag.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
        '-');
    const std::string dir = g_folder + "/" + tag;
    const std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    if (std::system(command.c_str()) != 0) {
        result.failure = "cannot make " + dir;
        return result;
    }
    result.shots = g_folder + "/" + tag;
    const std::string script = dir + "/run.script";
    std::ofstream(script) << (play == Play::Driving ? drive_script(seconds, result.shots)
                                                    : menu_script(seconds, result.shots));
    // A guard only: the script ends the run with `quit`.
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.1f", seconds + 60.0);
    const cpu_set_t set = cores_for(cores, &result.cores);
    result.load_before = load_average();
    int out[2];
    if (pipe(out) != 0) {
        result.failure = "no pipe";
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        sched_setaffinity(0, sizeof set, &set);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!assets.empty()) {
            setenv("KERBSIDE_ASSETS", assets.c_str(), 1);
        }
        execl(KERBSIDE_BINARY_PATH, "kerbside", "--script", script.c_str(), "--seconds", limit,
              "--quality", quality, "--offline", "--data-dir", dir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::ofstream log(dir + "/run.log");
    std::string pending;
    std::string last_failure_line;
    Clock::time_point first_frame{};
    bool seen_first_frame = false;
    double cpu_at_first_frame = 0;
    auto next_sample = Clock::now();
    for (;;) {
        pollfd fd{out[0], POLLIN, 0};
        poll(&fd, 1, 200);
        if (Clock::now() >= next_sample) {
            if (const long kb = resident_kb(pid); kb > 0) {  // 0 once it is exiting
                result.memory_kb.push_back(kb);
            }
            next_sample += std::chrono::seconds(1);
        }
        if ((fd.revents & (POLLIN | POLLHUP)) == 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            log << line << '\n';
            if (!seen_first_frame && line.find("First frame drawn ") != std::string::npos) {
                seen_first_frame = true;
                first_frame = Clock::now();
                cpu_at_first_frame = process_cpu_seconds(pid);
            }
            if (auto at = line.find("Stopped after "); at != std::string::npos) {
                result.frames = std::atol(line.c_str() + at + std::strlen("Stopped after "));
            }
            if (auto at = line.find("95th percentile ");
                at != std::string::npos && line.find("Frame times") != std::string::npos) {
                result.p95_ms = std::atof(line.c_str() + at + std::strlen("95th percentile "));
            }
            if (auto at = line.find("3D view at "); at != std::string::npos) {
                result.scene_scale = std::atoi(line.c_str() + at + std::strlen("3D view at "));
            }
            if (line.find(" line ") != std::string::npos &&
                line.find("ERROR") != std::string::npos) {
                last_failure_line = line;
            }
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = Clock::now();
    result.load_after = load_average();
    result.load_text = load_averages();
    const double total_cpu =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.seconds = std::chrono::duration<double>(end - first_frame).count();
    result.cpu_seconds = total_cpu - cpu_at_first_frame;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0 || !seen_first_frame || result.frames <= 0 || result.p95_ms <= 0) {
        result.failure = "the game ended with code " + std::to_string(code) +
                         (last_failure_line.empty() ? "" : ": " + last_failure_line) + " (log " +
                         dir + "/run.log)";
        return result;
    }
    result.ok = true;
    return result;
}

double median3(double a, double b, double c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Three runs of one row, one after another: the median of each figure (the first run's
// memory samples and screenshots), or the first failure.
WindowRun run_three(const std::string& name, Play play, double seconds, const char* quality,
                    int cores, const std::string& assets) {
    std::vector<WindowRun> three;
    for (int i = 0; i < 3; ++i) {
        three.push_back(run_game(name, play, seconds, quality, cores, assets));
        if (!three.back().ok) {
            return three.back();
        }
        std::printf(
            "  run %d of %s: %.2f frames a second, 95th percentile %.1f ms, CPU %.1f ms "
            "a frame, %s\n",
            i + 1, name.c_str(), three.back().fps(), three.back().p95_ms,
            three.back().cpu_ms_per_frame(), three.back().load_text.c_str());
        std::fflush(stdout);
    }
    WindowRun out = three.front();
    const auto median = [&](auto figure) {
        return median3(figure(three[0]), figure(three[1]), figure(three[2]));
    };
    const double fps = median([](const WindowRun& r) { return r.fps(); });
    const double cpu_ms = median([](const WindowRun& r) { return r.cpu_ms_per_frame(); });
    out.p95_ms = median([](const WindowRun& r) { return r.p95_ms; });
    out.scene_scale = static_cast<int>(
        median([](const WindowRun& r) { return static_cast<double>(r.scene_scale); }));
    // Frames and seconds that give the median rate and CPU per frame.
    out.frames = 1000;
    out.seconds = 1000.0 / fps;
    out.cpu_seconds = cpu_ms;
    out.load_before = three.front().load_before;
    out.load_after = three.back().load_after;
    out.load_text = three.back().load_text;
    return out;
}

// The 3D view's resolution as the run ended.
std::string scale_text(const WindowRun& run) {
    if (run.scene_scale < 0) {
        return "3D view at the quality's own resolution";
    }
    return "3D view at " + std::to_string(run.scene_scale) + " %";
}

void print(const WindowRun& run) {
    if (!run.ok) {
        std::printf("%s: FAILED, %s\n", run.name.c_str(), run.failure.c_str());
        std::fflush(stdout);
        return;
    }
    std::printf(
        "%s (%d core(s), load %.1f -> %.1f, %s), median of 3 runs: %.2f frames a second; 95th "
        "percentile frame %.1f ms; CPU %.1f ms a frame; %s; memory",
        run.name.c_str(), run.cores, run.load_before, run.load_after, run.load_text.c_str(),
        run.fps(), run.p95_ms, run.cpu_ms_per_frame(), scale_text(run).c_str());
    for (std::size_t i = 0; i < run.memory_kb.size(); i += 5) {
        std::printf(" %.0f", static_cast<double>(run.memory_kb[i]) / 1024.0);
    }
    std::printf(" MB (every 5 s); growth after 10 s %.1f %%; screenshots %s-round*.png\n",
                run.growth() * 100.0, run.shots.c_str());
    std::fflush(stdout);
}

void rows(const WindowRun& run) {
    if (!run.ok) {
        return;
    }
    char what[256];
    std::snprintf(what, sizeof what, "window, %s, %d core(s) (%s): frame rate, median of 3 runs",
                  run.name.c_str(), run.cores, run.load_text.c_str());
    kb::bench::table_row(what, run.fps(), "fps", "the 60 fps target", 60, ">= 59 fps");
    std::snprintf(what, sizeof what, "window, %s, %d core(s): 95th-percentile frame time",
                  run.name.c_str(), run.cores);
    kb::bench::table_row(what, run.p95_ms, "ms", "the 16.7 ms of a 60 Hz frame", kFrameBudgetMs,
                         "<= 18 ms");
    std::snprintf(what, sizeof what, "window, %s, %d core(s): CPU per frame, all threads (%s)",
                  run.name.c_str(), run.cores, scale_text(run).c_str());
    kb::bench::table_row(what, run.cpu_ms_per_frame(), "ms", "the 16.7 ms budget", kFrameBudgetMs,
                         "<= 30 ms");
}

}  // namespace

int main() {
    double seconds = 60;
    if (const char* s = std::getenv("KERBSIDE_BENCH_WINDOW_SECONDS")) {
        seconds = std::max(12.0, std::atof(s));
    }
    const double shorter = std::max(12.0, seconds / 4);
    g_folder = "/tmp/kerbside-window-bench";
    if (const char* tmp = std::getenv("TMPDIR")) {
        g_folder = std::string(tmp) + "/kerbside-window-bench";
    }
    std::printf("window runs: screenshots and logs in %s\n", g_folder.c_str());
    std::fflush(stdout);
    // KERBSIDE_BENCH_WINDOW_ONLY=places runs only the places against the bare lot.
    const char* only = std::getenv("KERBSIDE_BENCH_WINDOW_ONLY");
    const bool places_only = only != nullptr && std::string(only) == "places";
    std::vector<WindowRun> runs;
    auto run = [&](const std::string& name, Play play, double s, const char* quality, int cores,
                   const std::string& assets = {}) {
        runs.push_back(run_three(name, play, s, quality, cores, assets));
        print(runs.back());
        return runs.back();
    };
    // Each place round level 1's lot against the lot alone, on two cores at a fixed quality.
    struct PlaceRun {
        std::string place;
        const char* quality;
        WindowRun run;
    };
    std::vector<PlaceRun> placed;
    // The bare lot runs first and last, and each place is set against the mean of the two:
    // a machine whose load drifts during the runs bends both alike.
    for (const char* quality : {"low", "high"}) {
        for (const char* place :
             {"none", "car_park", "city_street", "garage", "harbour", "city_night", "none"}) {
            const auto assets = kb::bench::placed_assets(place);
            const std::string name =
                std::string("level 1's lot as ") + place + " driving, quality " + quality;
            placed.push_back(
                {place, quality, run(name, Play::Driving, shorter, quality, 2, assets.string())});
        }
    }
    const auto place_rows = [&] {
        constexpr std::size_t kPerQuality = 7;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const PlaceRun& p = placed[i];
            const std::size_t first = i - i % kPerQuality;
            const WindowRun& before = placed[first].run;
            const WindowRun& after = placed[first + kPerQuality - 1].run;
            if (p.place != "none" && p.run.ok && before.ok && after.ok) {
                const double bare = 0.5 * (before.cpu_ms_per_frame() + after.cpu_ms_per_frame());
                kb::bench::table_row("window CPU per frame, level 1's lot as " + p.place +
                                         ", quality " + p.quality + ", 2 cores",
                                     p.run.cpu_ms_per_frame(), "ms",
                                     "the bare lot (place none) before and after, mean", bare,
                                     p.quality == std::string("low") ? "<= 1.3x" : "(figure)");
            }
        }
    };
    if (places_only) {
        bool ok = true;
        for (const WindowRun& r : runs) {
            ok = ok && r.ok;
            rows(r);
        }
        place_rows();
        return ok ? 0 : 1;
    }
    run("level 1 driving, quality auto", Play::Driving, seconds, "auto", 0);
    run("level 1 driving, quality auto", Play::Driving, shorter, "auto", 2);
    run("level 1 driving, quality low (no governor)", Play::Driving, shorter, "low", 2);
    run("level 1 driving, quality auto", Play::Driving, shorter, "auto", 1);
    run("menu, quality auto", Play::Menu, shorter, "auto", 0);
    run("menu, quality auto", Play::Menu, shorter, "auto", 2);
    run("menu, quality auto", Play::Menu, shorter, "auto", 1);
    // Crowded levels against level 1 as shipped, at a fixed quality (no governor changing the
    // resolution between the runs).
    const WindowRun plain = run("level 1 driving, quality low", Play::Driving, shorter, "low", 0);
    std::vector<std::pair<int, WindowRun>> scaled;
    for (const int factor : {10, 100}) {
        const auto assets = kb::bench::scaled_assets(factor);
        const std::string name =
            "level 1 with " + std::to_string(factor) + "x its pieces driving, quality low";
        scaled.emplace_back(factor, run(name, Play::Driving, shorter, "low", 0, assets.string()));
    }
    bool all_ok = true;
    for (const WindowRun& r : runs) {
        all_ok = all_ok && r.ok;
    }
    for (const WindowRun& r : runs) {
        rows(r);
    }
    place_rows();
    for (const auto& [factor, r] : scaled) {
        if (plain.ok && r.ok) {
            kb::bench::table_row("window CPU per frame, level 1 with " + std::to_string(factor) +
                                     "x its pieces, quality low, " + std::to_string(r.cores) +
                                     " cores",
                                 r.cpu_ms_per_frame(), "ms", "level 1 as shipped in the same way",
                                 plain.cpu_ms_per_frame(), factor == 10 ? "<= 1.1x" : "<= 1.5x");
        }
    }
    if (runs.front().ok) {
        char what[96];
        std::snprintf(what, sizeof what, "memory growth after the first 10 s of %.0f s driving",
                      seconds);
        kb::bench::table_row(what, runs.front().growth() * 100.0, "%", "(no reference)", 0,
                             "< 5 %");
    }
    return all_ok ? 0 : 1;
}
