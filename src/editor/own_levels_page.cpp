/*
 * Shows the own layouts a page of rows at a time and acts on the row whose button was pressed. The
 * list is read from the folder by refresh(), and first_ marks the layout in the top row; at_row()
 * turns a row number into a layout from these two. Play and Edit hand a layout to another scene,
 * while Code and Import exchange it as text. The three ways in for a code, the button, the page's
 * box and the page's address, meet in import_code(), which saves a draft and returns the sentence
 * for the status line. Callers refresh afterwards to show it.
 */
#include "editor/own_levels_page.h"

#include <algorithm>
#include <cstdio>

#include "editor/editor_screen.h"
#include "editor/own_level_play.h"
#include "editor/own_levels_clipboard.h"
#include "editor/own_levels_inbox.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#ifdef __EMSCRIPTEN__
#include "engine/store/browser_save_sync.h"
#endif
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "layout_code/layout_code.h"
#include "level_play/park_stars.h"

namespace kb {

namespace {

constexpr int kEditorScene = 4;

}  // namespace

// Empty when the run has no store or its store has no file; callers take that as nothing to list
// or import.
std::string OwnLevelsPage::folder() const {
    if (!engine().has_store() || engine().store().file().empty()) {
        return {};
    }
    return own_levels_dir(engine().store().file().parent_path()).string();
}

// Null for a row past the end of the list, as on a last page that is part full. The pointer leads
// into levels_, which refresh() replaces, so it must not be kept across a refresh.
const OwnLevel* OwnLevelsPage::at_row(int row) const {
    const int index = first_ + row;
    if (row < 0 || row >= kRows || index < 0 || index >= static_cast<int>(levels_.size())) {
        return nullptr;
    }
    return &levels_[static_cast<std::size_t>(index)];
}

void OwnLevelsPage::refresh() {
    const std::string dir = folder();
    levels_ = dir.empty() ? std::vector<OwnLevel>{} : list_own_levels(dir);
    // The list may have shrunk since the last look, so first_ is pulled back to the last layout
    // and then down to the start of its page. With kRows + 1 layouts left and first_ at 2 x kRows,
    // it is clamped to kRows and stays there, on page two. With no layouts it is 0.
    first_ = std::clamp(first_, 0, std::max(0, static_cast<int>(levels_.size()) - 1));
    first_ -= first_ % kRows;
    for (int row = 0; row < kRows; ++row) {
        const OwnLevel* level = at_row(row);
        const auto r = static_cast<std::size_t>(row);
        // The widget lists are filled by build_own_levels_page; a missing or dead entry is passed
        // over.
        if (r < rowButtons.size() && rowButtons[r]) {
            rowButtons[r]->set_active(level != nullptr);
        }
        if (r < rowPlay.size() && rowPlay[r]) {
            // Play is hidden for drafts and damaged files, while Edit and Code stay, as they
            // belong to the row's shared button group.
            rowPlay[r]->set_active(level != nullptr && level->playable);
        }
        // Left empty for a row with no layout, which wipes the text an earlier page put there.
        std::string title;
        std::string best;
        if (level != nullptr) {
            title = level->layout.title.empty() ? level->id : level->layout.title;
            title += "  (" + level->id + ")";
            const int stars = engine().store().read(own_stars_key(level->id));
            const int ms = engine().store().read(own_best_ms_key(level->id));
            if (!level->playable) {
                // The problem holds the first fault alone, so "Not proven yet" means that the
                // earlier checks passed. Other problems are cut to 60 characters to fit the row.
                best = level->problem.find("not proven") != std::string::npos
                           ? "Not proven yet"
                           : "Cannot be played: " + level->problem.substr(0, 60);
            } else if (stars > 0) {
                char line[64];
                // The best time is stored in whole milliseconds: 83400 shows as 83.4 s.
                std::snprintf(line, sizeof line, "%s  %.1f s", star_text(stars).c_str(),
                              ms / 1000.0);
                best = line;
            } else {
                // With no stars yet, the par time stands where the best time would. The cast drops
                // a fraction: 52.8 shows as 52.
                best = star_text(0) + "  par " +
                       std::to_string(static_cast<int>(level->layout.par_s)) + " s";
            }
        }
        if (r < rowTitle.size() && rowTitle[r]) {
            rowTitle[r]->set_text(title);
        }
        if (r < rowBest.size() && rowBest[r]) {
            rowBest[r]->set_text(best);
        }
    }
    if (pageText) {
        // Rounds up, so a part-filled page counts: kRows + 1 layouts make two pages.
        const int pages = std::max(1, (static_cast<int>(levels_.size()) + kRows - 1) / kRows);
        pageText->set_text(levels_.empty() ? std::string("No layouts yet")
                                           : std::to_string(first_ / kRows + 1) + " / " +
                                                 std::to_string(pages));
    }
}

// The level list is hidden while this page is up, and Close() brings it back. The status line is
// reset here, so a message meant for the player must be set after this call.
void OwnLevelsPage::Open() {
    if (panel) {
        panel->set_active(true);
    }
    if (levelList) {
        levelList->set_active(false);
    }
    if (status) {
        status->set_text(folder().empty() ? "This run keeps no saved progress: nothing to list."
                                          : "");
    }
    refresh();
}

void OwnLevelsPage::Close() {
    if (panel) {
        panel->set_active(false);
    }
    if (levelList) {
        levelList->set_active(true);
    }
}

// Checks playable again, though the button is hidden for such rows, because Play is also a
// registered op that can be called with another row.
void OwnLevelsPage::Play(int row) {
    const OwnLevel* level = at_row(row);
    if (level == nullptr || !level->playable) {
        return;
    }
    play_own_level(engine(), level->layout);
}

void OwnLevelsPage::Edit(int row) {
    if (const OwnLevel* level = at_row(row)) {
        // The layout is copied into the editor's working layout before the scene is asked for.
        // Damaged files can be opened too, with whatever layout the listing holds for them.
        EditorScreen::working_layout() = level->layout;
        engine().scenes().load(kEditorScene);
    }
}

void OwnLevelsPage::New() {
    // Emptied so that the editor does not open on the layout edited last.
    EditorScreen::working_layout().reset();
    engine().scenes().load(kEditorScene);
}

void OwnLevelsPage::Code(int row) {
    const OwnLevel* level = at_row(row);
    if (level == nullptr) {
        return;
    }
    const LayoutCodeResult code = export_layout_code(level->layout);
    if (!code.ok) {
        if (status) {
            status->set_text(code.message);
        }
        return;
    }
    // Kept before the clipboard is tried, so Import can still find the code when there is no
    // clipboard. A failed export returns above and leaves the earlier code here.
    lastCode = code.code;
    const bool offered = offer_layout_code(code.code);
    const std::string size = std::to_string(code.code.size()) + " characters";
    std::string line;
    if (!offered) {
        line =
            "There is no clipboard here: Import takes the code from this page until the "
            "game closes.";
    } else if (codes_through_page()) {
        // The page's box says whether the browser let it reach the clipboard.
        line = "The code of " + level->id + " (" + size + ") is in the box at the top of the page.";
    } else {
        line = "The code of " + level->id + " is on the clipboard (" + size + ").";
    }
    if (status) {
        status->set_text(line);
    }
}

// Returns a sentence for the player on success and failure alike. The success sentence starts with
// "Imported as ", which ImportFromAddress relies on to tell the two apart. Nothing is written
// until the code has been read without error.
std::string OwnLevelsPage::import_code(const std::string& text) {
    const std::string dir = folder();
    std::string message;
    LevelLayout layout;
    if (dir.empty()) {
        return "This run keeps no saved progress: nothing can be imported.";
    }
    if (!import_layout_code(text, layout, message)) {
        return message;  // what is wrong with the code; nothing was changed
    }
    // An imported layout is a draft of its own, under a new id, until it is proven.
    layout.id = free_own_level_id(list_own_levels(dir));
    // The proof is dropped even if the code brought one, so save_own_level writes a draft that has
    // to be driven before it can be played.
    layout.route.clear();
    layout.par_s = 0.0f;
    const OwnLevelSave saved = save_own_level(dir, layout);
    if (!saved.ok) {
        return saved.message;
    }
#ifdef __EMSCRIPTEN__
    // The levels folder lies beside the progress file: copy it to the browser's storage now,
    // not only with the next save of progress.
    if (BrowserSaveSync* saves = engine().system<BrowserSaveSync>()) {
        saves->request();
    }
#endif
    return "Imported as " + layout.id + ". Open it in the editor and prove it to play it.";
}

void OwnLevelsPage::Import() {
    // The text set for the page, else the clipboard's, else (where there is no clipboard)
    // the code exported last. In the browser the code comes from the page's box, later.
    std::optional<std::string> text;
    if (!importText.empty()) {
        text = importText;
        // Used once; the next Import asks the clipboard again.
        importText.clear();
    } else {
        text = ask_for_layout_code();
        // No value means that the page's box was opened and the code will come through
        // ImportPasted. An empty text means that there was nothing to paste, which is a different
        // case, handled below.
        if (!text) {
            if (status) {
                status->set_text("Paste the code into the box at the top of the page.");
            }
            return;
        }
        // Lets Code followed by Import work within one run without a clipboard. If nothing was
        // exported either, the empty text goes on to the code reader.
        if (text->empty()) {
            text = lastCode;
        }
    }
    const std::string message = import_code(*text);
    if (status) {
        status->set_text(message);
    }
    refresh();
}

// Called by the inbox when the page's box has a code, which can be while this page is closed; the
// result then waits in the list, but Open() clears the status line.
void OwnLevelsPage::ImportPasted(const std::string& text) {
    const std::string message = import_code(text);
    if (status) {
        status->set_text(message);
    }
    refresh();
}

void OwnLevelsPage::ImportFromAddress(const std::string& text) {
    const std::string message = import_code(text);
    // Looks at the start of the message only, so a refusal that holds these words further on is
    // not taken for success.
    const bool imported = message.rfind("Imported as ", 0) == 0;
    log_info(std::string("A code in the page's address: ") +
             (imported ? message : "not imported: " + message));
    // The menu's main panel gives way to this page, which the player did not open. Close() then
    // leads to the level list, not back to that panel.
    if (mainPanel) {
        mainPanel->set_active(false);
    }
    // After the import, so that the refresh inside shows the new draft, and before the status
    // text, which Open() would wipe.
    Open();
    if (status) {
        status->set_text(imported ? "From the page's address: " + message
                                  : "The code in the page's address was not imported. " + message);
    }
}

void OwnLevelsPage::NextPage() {
    // Moves on only if the next page has a layout: with exactly kRows layouts the first page is
    // also the last.
    if (first_ + kRows < static_cast<int>(levels_.size())) {
        first_ += kRows;
    }
    refresh();
}

void OwnLevelsPage::PreviousPage() {
    // Stops at the first page instead of going below zero.
    first_ = std::max(0, first_ - kRows);
    refresh();
}

// Builds the page as a closed panel on the canvas, and its way in as a button on the level list.
// Buttons name their action by text, which must match an op registered at the end of this file.
void build_own_levels_page(GameObject& canvas, GameObject& level_list) {
    GameObject& panel =
        make_panel(canvas, "MyLevelsPanel", fill_parent(), Vec4(0.05f, 0.07f, 0.1f, 0.94f));
    auto& page = panel.add_component<OwnLevelsPage>();
    page.panel = panel.ref();
    page.levelList = level_list.ref();
    // Looked up by name; without it mainPanel stays empty and ImportFromAddress skips hiding it.
    if (GameObject* main = canvas.find_child("MenuPanel")) {
        page.mainPanel = main->ref();
    }
    // Beside the shipped levels' Back button, clear of their grid (both sit higher where
    // thumbs play, as the level list's top row does).
    const float top = thumb_layout(level_list) ? -24.0f : -60.0f;
    Button& open = make_button(level_list, "MyLevels", at({0.0f, 1.0f}, {262, top}, {140, 76}),
                               "My levels", page, "Open");
    if (GameObject* label = open.game_object().find_child("MyLevelsLabel")) {
        label->get_component<Text>()->font_size = 26;
    }
    Button& back = make_button(panel, "MyLevelsBack", at({0.0f, 1.0f}, {100, top}, {150, 76}),
                               "Back", page, "Close");
    make_label(panel, "Title", at({0.5f, 1.0f}, {0, top}, {700, 80}), "My levels", 56).bold = true;
    for (int row = 0; row < OwnLevelsPage::kRows; ++row) {
        // Rows run down from the top edge 76 apart: row 0 at -150, row 1 at -226, row 2 at -302.
        // The best line sits 30 below its title, and the buttons 14 below, between the two.
        const float y = -150.0f - static_cast<float>(row) * 76.0f;
        const std::string n = std::to_string(row);
        Text& title =
            make_label(panel, "OwnTitle" + n, at({0.5f, 1.0f}, {-250, y}, {640, 36}), "", 28);
        title.alignment = LabelAlign::Left;
        Text& best =
            make_label(panel, "OwnBest" + n, at({0.5f, 1.0f}, {-250, y - 30}, {640, 28}), "", 22);
        best.alignment = LabelAlign::Left;
        best.color = Vec4(1.0f, 0.82f, 0.2f, 1.0f);
        // The four lists grow by one entry per pass, so index r in each belongs to row r;
        // refresh() depends on that.
        page.rowTitle.push_back(ref_to(title));
        page.rowBest.push_back(ref_to(best));
        GameObject& buttons =
            make_element(panel, "OwnButtons" + n, at({0.5f, 1.0f}, {330, y - 14}, {420, 60}));
        Button& play = make_button(buttons, "OwnPlay" + n, at({0.5f, 0.5f}, {-140, 0}, {130, 56}),
                                   "Play", page, "Play", row);
        make_button(buttons, "OwnEdit" + n, at({0.5f, 0.5f}, {0, 0}, {130, 56}), "Edit", page,
                    "Edit", row)
            .get_component<Image>()
            ->color = Vec4(0.3f, 0.5f, 0.75f, 1.0f);
        make_button(buttons, "OwnCode" + n, at({0.5f, 0.5f}, {140, 0}, {130, 56}), "Code", page,
                    "Code", row)
            .get_component<Image>()
            ->color = Vec4(0.3f, 0.5f, 0.75f, 1.0f);
        // The group, not the single buttons, is kept here, so one switch hides the three of an
        // empty row. Play is kept apart because it also goes off alone.
        page.rowButtons.push_back(buttons.ref());
        page.rowPlay.push_back(play.game_object().ref());
    }
    make_button(panel, "OwnNew", at({0.5f, 0.0f}, {-330, 110}, {260, 66}), "New layout", page,
                "New")
        .get_component<Image>()
        ->color = Vec4(0.25f, 0.7f, 0.4f, 1.0f);
    make_button(panel, "OwnImport", at({0.5f, 0.0f}, {-50, 110}, {260, 66}), "Import code", page,
                "Import")
        .get_component<Image>()
        ->color = Vec4(0.25f, 0.7f, 0.4f, 1.0f);
    make_button(panel, "OwnPrevious", at({0.5f, 0.0f}, {180, 110}, {80, 66}), "<", page,
                "PreviousPage");
    page.pageText =
        ref_to(make_label(panel, "OwnPage", at({0.5f, 0.0f}, {300, 110}, {160, 50}), "", 28));
    make_button(panel, "OwnNext", at({0.5f, 0.0f}, {420, 110}, {80, 66}), ">", page, "NextPage");
    page.status =
        ref_to(make_label(panel, "OwnStatus", at({0.5f, 0.0f}, {0, 40}, {1160, 40}), "", 24));
    // Focus starts on Back, which is there even when the list is empty.
    panel.add_component<FocusScope>().first = {back.game_object().ref()};
    // Starts closed; Open() switches it on and fills the rows.
    panel.set_active(false);
    // Codes from outside the game reach the page through an object that stays active.
    make_element(canvas, "MyLevelsInbox", at({0.0f, 0.0f}, {0, 0}, {0, 0}))
        .add_component<OwnLevelsInbox>()
        .page = ref_to(page);
}

// Buttons and scripts reach these by name, so renaming one breaks its callers without a compile
// error. Play, Edit and Code take the row number given to their button.
KB_REGISTER_COMPONENT(OwnLevelsPage) {
    c.op("Open", &OwnLevelsPage::Open)
        .op("Close", &OwnLevelsPage::Close)
        .op("Play", &OwnLevelsPage::Play)
        .op("Edit", &OwnLevelsPage::Edit)
        .op("Code", &OwnLevelsPage::Code)
        .op("Import", &OwnLevelsPage::Import)
        .op("New", &OwnLevelsPage::New)
        .op("NextPage", &OwnLevelsPage::NextPage)
        .op("PreviousPage", &OwnLevelsPage::PreviousPage)
        .field("importText", &OwnLevelsPage::importText)
        .field("lastCode", &OwnLevelsPage::lastCode);
}

}  // namespace kb
