// Automation scripts: words and parse errors, a run against the script check scene, waits
// on the loop's own clock, and the exit codes of the real executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/script/script_check_scene.h"
#include "app/script/script_commands.h"
#include "app/script/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/engine_system.h"
#include "engine/services.h"
#include "engine/store/store.h"
#include "store/failing_vfs.h"

namespace kb {
namespace {

// Tests automation scripts at three levels: the word splitter and parser alone, a ScriptRunner
// driven by hand against an engine in this process, and the built executable started through the
// shell. Parsed text becomes a Script that the runner takes over; a loop then alternates
// before_frame with an engine step, and calls loop_ended before it reads failure(). An empty
// failure string means the script passed. The ScriptRun fixture keeps one engine for all runs of a
// test, so what one run leaves in it is where the next begins.
TEST(ScriptWords, QuotesCommentsAndErrors) {
    const struct {
        const char* line;
        // A # inside quotes belongs to the word, outside it starts a comment: in the second case
        // "# done" stays in the fourth word and "# a comment" is dropped. Empty quotes give an
        // empty word, while a comment alone gives no word at all.
        std::vector<std::string> words;
        // True when the line must be refused: an open quote, text touching a quote on either side,
        // or the escape \n. The words are then not compared, so a refused line may leave a partial
        // list behind.
        bool error;
    } cases[] = {
        {"  press   Play  ", {"press", "Play"}, false},
        {"expect text label \"Level 3 # done\"  # a comment",
         {"expect", "text", "label", "Level 3 # done"},
         false},
        {R"(expect text x "say \"hi\" \\ ok")", {"expect", "text", "x", R"(say "hi" \ ok)"}, false},
        {"expect text x \"\"", {"expect", "text", "x", ""}, false},
        {"# only a comment", {}, false},
        {"expect text x \"open", {}, true},
        {"expect text x \"a\"b", {}, true},
        {"expect text x a\"b\"", {}, true},
        {R"(expect text x "\n")", {}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        const auto error = split_script_words(c.line, words);
        EXPECT_EQ(error.has_value(), c.error) << c.line;
        if (!c.error) {
            EXPECT_EQ(words, c.words) << c.line;
        }
    }
}

TEST(ScriptParse, BrokenLinesNameTheirLineAndWhatIsWrong) {
    const struct {
        const char* source;
        int line;
        // Only a part of the message, looked up with find, so the wording around it may change.
        const char* message;
    } cases[] = {
        {"frames 1\n\npresss Play\n", 3, "unknown command 'presss'"},
        {"expect colour x red\n", 1, "unknown command 'expect colour'"},
        {"frames\n", 1, "usage: frames N"},
        {"frames -2\n", 1, "0 or more"},
        {"wait soon\n", 1, "not a number"},
        {"touch 0 tap 1 2\n", 1, "expected down, move or up"},
        {"call ScriptProbe.Nope\n", 1, "ScriptProbe has no operation 'Nope'"},
        {"call ScriptProbe.SendEvent\n", 1, "needs an argument"},
        {"call ScriptProbe.SendEvent 2.5\n", 1, "not a whole number"},
        {"call Unknown.Play\n", 1, "no component class 'Unknown'"},
        {"set field ScriptProbe.nothing 1\n", 1, "has no field 'nothing'"},
        {"set store cash lots\n", 1, "not a whole number"},
        {"expect field ScriptProbe.volume ~ 1\n", 1, "expected one of =="},
        {"expect active MenuPanel maybe\n", 1, "expected true or false"},
        {"quit\nexpect store probe 1\n", 2, "nothing can run after quit"},
        // Values the field or scene can never take are found before anything runs.
        {"set store probe 1\nset field ScriptProbe.volume abc\n", 2, "bad value"},
        {"set field ScriptProbe.presses 1.5\n", 1, "bad value"},
        {"set field GameManager.isNext maybe\n", 1, "bad value"},
        {"set store probe 1\nload 99999999999\n", 2, "not a whole number"},
        // Names no part of the game could ever match.
        {"key notakey down\n", 1, "\"notakey\" is not a key name"},
        {"key W down\n", 1, "\"W\" is not a key name"},
        {"pad 0 button notabutton down\n", 1, "\"notabutton\" is not a pad button"},
        {"pad 0 button A down\n", 1, "\"A\" is not a pad button"},
        {"pad 0 axis leftx- 0.5\n", 1, "\"leftx-\" is not a pad axis"},
        {"set store \"\" 1\n", 1, "the key must not be empty"},
        {"expect saved probe many\n", 1, "not a whole number"},
    };
    for (const auto& c : cases) {
        Script script;
        // The parser gets no engine, so the class, field and key names in the cases are judged
        // without a scene being open.
        const auto error = parse_script(c.source, script_commands(), script);
        // Must be an ASSERT: the lines below read through the optional, which holds nothing when a
        // broken source was accepted.
        ASSERT_TRUE(error.has_value()) << c.source;
        EXPECT_EQ(error->line, c.line) << c.source;
        EXPECT_NE(error->message.find(c.message), std::string::npos)
            << c.source << " -> " << error->message;
    }
}

class ScriptRun : public ::testing::Test {
  protected:
    ScriptRun() {
        // Kept in memory, so a run leaves no progress file behind; ExpectSavedNeedsAProgressFile
        // relies on this.
        engine.set_store(Store::open_in_memory());
        install_services(engine, ServiceOptions{true, false, {}, false});
        // Only makes the scene loadable by name. run() opens no scene itself, so a script that
        // needs one starts with a load line.
        register_script_check_scene(engine);
    }
    // Runs `source` headless at 60 Hz (at most `limit` frames); returns the failure, empty
    // when it passed.
    std::string run(const std::string& source, int limit = 1000) {
        Script script;
        if (auto error = parse_script(source, script_commands(), script)) {
            return "parse error line " + std::to_string(error->line) + ": " + error->message;
        }
        ScriptRunner runner(engine, std::move(script), "test.script");
        // Counts in the member, not in a local, so a test can read the number of steps after run()
        // returns. A quit request left by an earlier run ends this loop before its first frame.
        for (frames = 0; frames < limit && !engine.quit_requested(); ++frames) {
            runner.before_frame();
            // Checked between before_frame and step, so a script that has ended costs no further
            // frame and `frames` holds exactly the steps it needed.
            if (runner.finished() || runner.failed()) {
                break;
            }
            engine.step(1.0f / 60.0f);
        }
        // Tells the runner that no more frames will come. Without it, lines left over after an
        // early quit would not be reported as a failure.
        runner.loop_ended();
        return runner.failure();
    }
    Engine engine;
    int frames = 0;
};

TEST_F(ScriptRun, TheSampleScriptPasses) {
    std::ifstream in(std::string(KERBSIDE_TEST_DIR) + "/scripts/script_check.script");
    std::stringstream text;
    text << in.rdbuf();
    // A missing file also reads as empty text, so this stops the test before an empty script is
    // run in place of the sample.
    ASSERT_FALSE(text.str().empty());
    EXPECT_EQ(run(text.str()), "");
    // The store belongs to the engine and outlives the runner, so the script's result can be
    // checked from outside as well.
    EXPECT_EQ(engine.store().read("probe"), 2);
}

TEST_F(ScriptRun, AFailedCheckStopsTheScriptAndNamesItsLine) {
    const std::string failure =
        run("load ScriptCheck\n"
            "press Play\n"
            "# the count is 1, not 2\n"
            "expect store probe 2\n"
            "press Back\n");
    EXPECT_EQ(failure, "test.script line 4: expect store probe 2: the store holds 1");
    EXPECT_TRUE(engine.find("ResultPanel") != nullptr) << "Back never ran";

    const struct {
        const char* line;
        // Part of the expected reason; an empty string marks a line that must pass.
        const char* found;
    } cases[] = {
        {"press Locked", "not interactable"},
        {"press Back", "not active"},
        {"press Nothing", "no button named Nothing"},
        {"release Play", "not held"},
        {"expect text Play \"Go\"", "has no text label"},
        {"expect text PlayLabel \"Go\"", "the label shows \"Play\""},
        {"expect played horn", "has not played"},
        {"expect opened \"https://example.org\"", "was not opened"},
        {"expect event level_start level_index 0", "no event level_start"},
        {"expect active Nothing true", "no object named Nothing"},
        {"expect field ScriptProbe.volume < 0.5", "ScriptProbe.volume is 1"},
        {"expect scene 0", "the open scene is \"ScriptCheck\""},
        {"expect timescale 0", "the time scale is 1"},
        {"expect log \"never logged\"", "no log line"},
        {"call ScriptProbe.Play", ""},  // passes: a control case
    };
    for (const auto& c : cases) {
        const std::string result = run(std::string("load ScriptCheck\n") + c.line + "\n");
        if (std::string(c.found).empty()) {
            EXPECT_EQ(result, "") << c.line;
        } else {
            // The message has to quote the script line as it was written, apart from the reason
            // that is checked next.
            EXPECT_NE(result.find(std::string("line 2: ") + c.line + ": "), std::string::npos)
                << result;
            EXPECT_NE(result.find(c.found), std::string::npos) << c.line << " -> " << result;
        }
    }
}

// `expect saved` reads the file on disk: a value the game holds in memory but the disk
// refused fails it, and passes once the disk takes the change.
TEST(ScriptSaved, ExpectSavedReadsTheFileNotTheMemory) {
    // Declared before the store that opens through it by name, and outside the inner block, so
    // that it outlives that store.
    test::FailingVfs vfs;
    // The process id keeps test processes running side by side out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kerbside-script-saved-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The inner block destroys the engine and the store before the folder with their database
        // is removed.
        Engine engine;
        std::shared_ptr<Store> store =
            Store::open(dir / "progress.sqlite", test::FailingVfs::kName);
        // A change the disk refuses stays pending instead of being dropped; the last script of
        // this test passes only because of that.
        store->set_keep_failed_writes(true);
        store->start_writer();
        engine.set_store(store);
        // Stands in for the fixture's run(), whose store has no file. Each call makes a new runner
        // on the same engine, so a value set by one script is there for the next.
        const auto run = [&](const std::string& source) {
            Script script;
            if (auto error = parse_script(source, script_commands(), script)) {
                return "parse error: " + error->message;
            }
            ScriptRunner runner(engine, std::move(script), "test.script");
            for (int frame = 0; frame < 10 && !runner.finished() && !runner.failed(); ++frame) {
                runner.before_frame();
                engine.step(1.0f / 60.0f);
            }
            runner.loop_ended();
            return runner.failure();
        };
        EXPECT_EQ(run("set store cash 5\nexpect saved cash 5\n"), "");
        // Sets nothing itself: the 5 comes from the script before.
        EXPECT_EQ(run("expect saved cash 6\n"),
                  "test.script line 1: expect saved cash 6: the progress file holds 5");
        EXPECT_NE(run("expect saved nothing 0\n").find("the progress file has no key \"nothing\""),
                  std::string::npos);
        vfs.set_full(true);
        const std::string refused =
            run("set store cash 7\nexpect store cash 7\nexpect saved cash 7\n");
        EXPECT_NE(refused.find("line 3: expect saved cash 7: changes still wait to be saved"),
                  std::string::npos)
            << refused;
        vfs.set_full(false);
        // No new set here: the 7 that was refused before reaches the file now that there is room
        // again.
        EXPECT_EQ(run("expect saved cash 7\n"), "");
        store->stop_writer();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(ScriptRun, ExpectSavedNeedsAProgressFile) {
    // Fails with a reason of its own instead of comparing the 1 that was just set in memory.
    EXPECT_NE(run("set store probe 1\nexpect saved probe 1\n").find("kept in memory only"),
              std::string::npos);
}

TEST_F(ScriptRun, WaitCountsTheLoopsClockAndHoldReleasesLater) {
    // With a scale of 0 the game's scaled time stands still, so a wait that counted it would run
    // into the frame limit.
    engine.time().set_time_scale(0.0f);
    EXPECT_EQ(run("wait 1\n"), "");
    // Steps 0 to 59 add up to one second; the next before_frame finds the wait over and the loop
    // ends before a 61st step.
    EXPECT_EQ(frames, 60) << "a second of 60 Hz frames even with the game paused";

    // A held button has not been pressed yet: after two frames the key is still absent, and it
    // becomes 1 only through the release.
    EXPECT_EQ(run("load ScriptCheck\nhold Play\nframes 2\nexpect absent probe\nrelease Play\n"
                  "expect store probe 1\n"),
              "");
    // Comes last, because run() steps nothing on an engine that has been asked to quit.
    EXPECT_EQ(run("load ScriptCheck\npress Play\nframes 10\nquit\n"), "");
    EXPECT_TRUE(engine.quit_requested());
}

// Asks for another scene in the frame the script's load is waiting on, as a touch on a menu
// button would.
class LoadDiverter : public EngineSystem {
  public:
    explicit LoadDiverter(Engine& engine) : engine_(engine) {}
    // Runs inside engine.step, so after the runner's before_frame has asked for its own scene.
    void after_update() override {
        if (armed) {
            // Cleared before the load, so the diversion happens once and later scripts on this
            // engine are left alone.
            armed = false;
            engine_.scenes().load("Elsewhere");
        }
    }
    // Off at first, so adding the system changes nothing until a test arms it.
    bool armed = false;

  private:
    Engine& engine_;
};

TEST_F(ScriptRun, ALoadThatOpensAnotherSceneFails) {
    // Registered with a number and a name, and the control case below loads it by both.
    engine.scenes().register_scene(103, "Elsewhere", [](Engine& e) { e.create_object("Else"); });
    auto& diverter = engine.add_system<LoadDiverter>(engine);
    diverter.armed = true;
    EXPECT_EQ(run("load ScriptCheck\nexpect store probe 0\n"),
              "test.script line 1: load ScriptCheck: another scene opened instead: 'Elsewhere' "
              "(build index 103)");
    // The diverter is still installed but no longer armed, so the same kind of load now passes.
    EXPECT_EQ(run("load ScriptCheck\nload Elsewhere\nload 103\n"), "") << "the control case";
}

TEST_F(ScriptRun, TheGameQuittingEarlyFailsTheLinesLeft) {
    // The quit is requested while the scene is being built, that is, while the script's first line
    // is loading it.
    engine.scenes().register_scene(101, "Quitter", [](Engine& e) {
        e.create_object("Quitter");
        e.request_quit();
    });
    // The load itself counts as done; the blame falls on the first line that had no chance to run.
    EXPECT_EQ(run("load Quitter\nframes 3\nexpect scene Quitter\n"),
              "test.script line 2: frames 3: the game quit before this line ran");
}

// The real executable: exit codes and messages.
int run_binary(const std::string& script_text, std::string& err) {
    // A folder of this process's own, so that runs side by side never share it.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kerbside-script-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // executable starts.
    std::ofstream(dir / "t.script") << script_text;
    const std::string command = std::string(KERBSIDE_BINARY) + " --headless --data-dir " +
                                (dir / "data").string() + " --log-level error --script " +
                                (dir / "t.script").string() + " 2> " + (dir / "err").string();
    // Returns only when the command has ended, so the file with the error output is complete when
    // it is read below.
    const int status = std::system(command.c_str());
    std::ifstream in(dir / "err");
    std::stringstream text;
    text << in.rdbuf();
    err = text.str();
    std::filesystem::remove_all(dir);
    // -1 stands for a command that did not exit normally and matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ScriptExecutable, ExitCodesTellPassFailAndBroken) {
    std::string err;
    EXPECT_EQ(run_binary("load ScriptCheck\npress Play\nexpect store probe 1\n", err), 0) << err;
    EXPECT_EQ(run_binary("load ScriptCheck\npress Play\nexpect store probe 9\n", err), 1);
    EXPECT_NE(err.find("line 3: expect store probe 9: the store holds 1"), std::string::npos)
        << err;
    // Code 2 is for a script that cannot be parsed, as against 1 for a check that failed while
    // running.
    EXPECT_EQ(run_binary("load ScriptCheck\nframes 1\nfly away\n", err), 2);
    EXPECT_NE(err.find("line 3: unknown command 'fly'"), std::string::npos) << err;
}

TEST(ScriptExecutable, AFolderIsNoScriptAndAFinalScreenshotIsSavedOrFails) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kerbside-script-shot-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder");
    const std::string game = std::string(KERBSIDE_BINARY) + " --headless --log-level error" +
                             " --data-dir " + (dir / "data").string();
    // Unlike run_binary it leaves the folder in place, because the test looks for the picture
    // after the run.
    auto exit_code = [](const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // A folder given as the script counts as broken, with the same code as a parse error.
    EXPECT_EQ(exit_code(game + " --script " + (dir / "folder").string() + " 2>/dev/null"), 2);

    // With a renderer the last line's picture is drawn before the script counts as passed.
    const auto shot = dir / "shot.png";
    std::ofstream(dir / "shot.script") << "load ScriptCheck\nscreenshot " << shot.string() << "\n";
    const std::string drawn = game + " --screenshot " + (dir / "end.png").string();
    EXPECT_EQ(exit_code(drawn + " --script " + (dir / "shot.script").string()), 0);
    EXPECT_TRUE(std::filesystem::exists(shot));
    // The folder for this picture does not exist. The line parses, so the failure comes while
    // running and gives 1, not 2.
    std::ofstream(dir / "bad.script")
        << "load ScriptCheck\nscreenshot " << (dir / "no-such-folder" / "x.png").string() << "\n";
    EXPECT_EQ(exit_code(drawn + " --script " + (dir / "bad.script").string() + " 2>/dev/null"), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb
