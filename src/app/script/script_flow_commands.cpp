// Script commands that move time on and leave: frames, wait, load, screenshot, quit.
#include <cmath>
#include <filesystem>

#include "app/script/script_commands.h"
#include "app/script/script_lookup.h"
#include "app/script/script_runner.h"
#include "engine/app_services/app_services.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kb {

namespace {

bool is_index(const std::string& word) {
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

void add_flow_commands(ScriptCommandTable& table) {
    table.add({"frames", 1, 1, "frames N",
               [](const auto& a) {
                   if (std::string e = check_int(a[0]); !e.empty()) {
                       return e;
                   }
                   return parse_int_text(a[0]) < 0 ? std::string("N must be 0 or more")
                                                   : std::string();
               },
               [](ScriptRunner& r, const auto& a) { r.wait_frames(parse_int_text(a[0])); }});

    table.add({"wait", 1, 1, "wait SECONDS",
               [](const auto& a) {
                   const auto s = parse_number(a[0]);
                   return !s || *s < 0 ? "not a number of seconds, 0 or more: \"" + a[0] + "\""
                                       : std::string();
               },
               [](ScriptRunner& r, const auto& a) { r.wait_seconds(*parse_number(a[0])); }});

    table.add({"load", 1, 1, "load NAME_OR_INDEX",
               [](const auto& a) { return is_index(a[0]) ? check_int(a[0]) : std::string(); },
               [](ScriptRunner& r, const auto& a) {
                   SceneManager& scenes = r.engine().scenes();
                   const bool index = is_index(a[0]);
                   if (index ? !scenes.has_scene(parse_int_text(a[0])) : !scenes.has_scene(a[0])) {
                       throw ScriptFailure("no scene " +
                                           std::string(index ? "with build index " : "named ") +
                                           a[0]);
                   }
                   if (index) {
                       scenes.load(parse_int_text(a[0]));
                   } else {
                       scenes.load(a[0]);
                   }
                   // The game's loads happen at the end of a frame: run frames until it has,
                   // then make sure the scene that opened is the one asked for (something else
                   // may have asked for another in the same frame).
                   const int before = scenes.load_count();
                   r.wait_until([&scenes, before] { return scenes.load_count() > before; });
                   const std::string wanted = a[0];
                   r.check_after_wait([&scenes, wanted, index]() -> std::string {
                       const bool same = index ? scenes.current_index() == parse_int_text(wanted)
                                               : scenes.current_name() == wanted;
                       if (same) {
                           return {};
                       }
                       return "another scene opened instead: '" + scenes.current_name() +
                              "' (build index " + std::to_string(scenes.current_index()) + ")";
                   });
               }});

    table.add({"screenshot", 1, 1, "screenshot FILE", nullptr, [](ScriptRunner& r, const auto& a) {
                   AppServices* app = r.engine().system<AppServices>();
                   if (app == nullptr) {
                       throw ScriptFailure("no application services in this run");
                   }
                   // Without a renderer the shot is logged and skipped.
                   if (!app->can_take_screenshots()) {
                       app->take_screenshot(a[0]);
                       return;
                   }
                   // The picture is saved when the frame is drawn: an old file of that name
                   // goes first, so that only a new one counts, and the script waits for it.
                   const std::filesystem::path file = a[0];
                   std::error_code ec;
                   std::filesystem::remove(file, ec);
                   if (!app->take_screenshot(file)) {
                       throw ScriptFailure("could not save the screenshot " + a[0]);
                   }
                   r.check_after_wait([file]() -> std::string {
                       std::error_code missing;
                       return std::filesystem::exists(file, missing)
                                  ? std::string()
                                  : "could not save the screenshot " + file.string();
                   });
               }});

    // A line in the log, for whoever watches it (a browser test acts on it).
    table.add({"say", 1, 1, "say \"TEXT\"", nullptr,
               [](ScriptRunner&, const auto& a) { log_info("Script says: " + a[0]); }});
    table.add({"quit", 0, 0, "quit", nullptr,
               [](ScriptRunner& r, const auto&) { r.engine().request_quit(); }});
}

}  // namespace kb
