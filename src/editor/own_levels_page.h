#pragma once
// "My levels": a page of the menu's level list with the player's own and imported layouts,
// each with its best stars and time. A proven layout plays in the gameplay scene; any layout
// opens in the editor; its code goes to the clipboard; a pasted code is checked and saved as
// a draft, to be proven in the editor before it can be played.
#include <string>
#include <vector>

#include "editor/own_levels.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class GameObject;
class Text;

class OwnLevelsPage : public Component {
    KB_COMPONENT(OwnLevelsPage)
  public:
    static constexpr int kRows = 6;

    Ref<GameObject> panel;      // the page itself
    Ref<GameObject> levelList;  // the shipped levels' page it opens from
    std::vector<Ref<Text>> rowTitle;
    std::vector<Ref<Text>> rowBest;
    std::vector<Ref<GameObject>> rowButtons;  // each row's buttons, hidden on empty rows
    std::vector<Ref<GameObject>> rowPlay;
    Ref<Text> status;
    Ref<Text> pageText;
    Ref<GameObject> mainPanel;  // the main menu, closed when the page opens by itself
    // A code to import in place of the clipboard's text (scripts and tests set it).
    std::string importText;
    // The code of the layout exported last; Import takes it where there is no clipboard.
    std::string lastCode;

    void Open();
    void Close();
    void Play(int row);
    void Edit(int row);
    void Code(int row);
    void Import();
    void New();
    void NextPage();
    void PreviousPage();

    // Imports a code that came from the page's box, saying how it went on the page.
    void ImportPasted(const std::string& text);
    // Imports the code the page's address carried and opens the page (the main menu closed
    // behind it, as the level list leaves it) with a line that says how it went.
    void ImportFromAddress(const std::string& text);

  private:
    void refresh();
    // Checks a code and, when sound, saves it as a new draft; returns the line to show.
    std::string import_code(const std::string& text);
    std::string folder() const;
    const OwnLevel* at_row(int row) const;

    std::vector<OwnLevel> levels_;
    int first_ = 0;
};

// Builds the page on the menu's canvas, closed, and a "My levels" button on the shipped
// levels' page that opens it.
void build_own_levels_page(GameObject& canvas, GameObject& level_list);

}  // namespace kb
