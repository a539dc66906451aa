/*
 * Builds four panels of the main menu: the opening one, the settings, the quit confirmation and
 * the showroom. Each builder creates its widgets under the given canvas and binds most buttons to
 * the menu by an operation name, while a few go to the share object, the scene links or the
 * screens built here. It then stores references to the panels and to the widgets the menu works
 * with in the menu's own fields. Panels with a focus scope also name the button or slider where
 * focus starts.
 */
#include "screens/menu_panels.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builders.h"
#include "engine/ui/ui_system.h"
#include "front_end/car_caption.h"
#include "front_end/main_menu.h"
#include "front_end/scene_link.h"
#include "front_end/share_network.h"
#include "screens/bindings_screen.h"
#include "screens/options_screen.h"
#include "screens/panel_cards.h"
#include "screens/parking_aid_row.h"
#include "world/car_models.h"

namespace kb {

namespace {

// Alpha 0, so the showroom panel holds its widgets together without tinting what lies behind it.
const Vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
const Vec4 kLinkColor{0.22f, 0.42f, 0.7f, 1.0f};
const Vec4 kTagColor{0.08f, 0.1f, 0.14f, 0.8f};

Button& back_button(GameObject& panel, MainMenu& menu) {
    return make_button(panel, "Back", at({0.0f, 1.0f}, {100, -60}, {150, 76}), "Back", menu,
                       "Back");
}

}  // namespace

// Positions in the lower rows are measured up from the panel's bottom edge. They are worked out
// row by row from the bottom, because each height depends on the one below it.
void build_main_panel(GameObject& canvas, MainMenu& menu, ShareNetwork& share, SceneLink& yard,
                      SceneLink& editor) {
    // The low alpha of 0.2 darkens the view behind the menu only slightly.
    GameObject& panel =
        make_panel(canvas, "MenuPanel", fill_parent(), Vec4(0.02f, 0.03f, 0.05f, 0.2f));
    Text& title =
        make_label(panel, "Title", at({0.5f, 1.0f}, {0, -80}, {900, 120}), "kerbside", 96);
    title.bold = true;
    // Rows from the bottom: the link row, Settings / Share / Quit, Play / Practice yard, the
    // editor. Where thumbs play, the buttons grow to a thumb's height, and each row keeps a
    // thumb's gap above the one below it.
    const float thumb =
        thumb_layout(panel) ? panel.engine().system<UiSystem>()->min_control_units() : 0.0f;
    const float gap = 0.2f * thumb;
    // Gives a row its designed height y, or more if the row below, grown to a thumb's height,
    // would crowd it. With thumb 0 the designed values stand: 125, 225 and 331. With thumb 120 the
    // gap is 24, so settings_y is 42 + 120 + 24 = 186, play_y is 186 + 144 = 330 and editor_y is
    // 330 + 144 = 474.
    const auto above = [thumb, gap](float y, float below_y, float below_height) {
        return std::max(y, below_y + std::max(below_height, thumb) + gap);
    };
    const float links_y = 42.0f;
    const float settings_y = above(125.0f, links_y, 54.0f);
    const float play_y = above(225.0f, settings_y, 72.0f);
    const float editor_y = above(331.0f, play_y, 92.0f);
    Button& play = make_button(panel, "Play", at({0.5f, 0.0f}, {-165, play_y}, {310, 92}), "Play",
                               menu, "Play");
    panel.add_component<FocusScope>().first = {play.game_object().ref()};
    make_button(panel, "PracticeYard", at({0.5f, 0.0f}, {165, play_y}, {310, 92}), "Practice yard",
                yard, "Open");
    make_button(panel, "LevelEditor", at({0.5f, 0.0f}, {0, editor_y}, {310, 66}), "Level editor",
                editor, "Open");
    make_button(panel, "Setting", at({0.5f, 0.0f}, {-230, settings_y}, {210, 72}), "Settings", menu,
                "Setting");
    make_button(panel, "shareText", at({0.5f, 0.0f}, {0, settings_y}, {210, 72}), "Share", share,
                "shareText");
    make_button(panel, "exitBtn", at({0.5f, 0.0f}, {230, settings_y}, {210, 72}), "Quit", menu,
                "exitBtn");
    // The first string of each pair serves both as the button's object name and as the operation
    // sent to the menu, so changing it changes the binding too; the second is only the caption.
    const std::pair<const char*, const char*> links[] = {
        {"RateUs", "Rate us"},    {"MoreGame", "More games"}, {"Privacy", "Privacy"},
        {"dravikGame", "Dravik"}, {"mollenGmae", "Mollen"},   {"sorvane", "Sorvane"}};
    // Where thumbs play the row is wider apart and its buttons wider, so that the taller
    // captions keep to one line.
    const float link_width = thumb > 0.0f ? 212.0f : 180.0f;
    const float link_step = thumb > 0.0f ? 224.0f : 196.0f;
    // Centres six links: at a step of 196 they stand at -490, -294, -98, 98, 294 and 490. The 2.5
    // is half of the five steps between them, so it must change when a link is added or removed.
    float x = -2.5f * link_step;
    for (const auto& [op, caption] : links) {
        Button& link = make_button(panel, op, at({0.5f, 0.0f}, {x, links_y}, {link_width, 54}),
                                   caption, menu, op);
        link.game_object().get_component<Image>()->color = kLinkColor;
        if (thumb > 0.0f) {
            // The caption is looked up by the operation name plus "Label"; if no such child is
            // found, the link keeps its default font size.
            if (GameObject* label = link.game_object().find_child(std::string(op) + "Label")) {
                label->get_component<Text>()->font_size = 32;
            }
        }
        x += link_step;
    }
    menu.MenuPanel = panel.ref();
}

void build_settings_panel(GameObject& canvas, MainMenu& menu) {
    GameObject& card = make_card(canvas, "SettingPanel", "Settings", {680, 600});
    make_label(card, "VolumeLabel", at({0.5f, 0.0f}, {-200, 365}, {160, 50}), "Volume", 34);
    // The slider starts each visit at the music's own level from the splash.
    Slider& slider = make_slider(card, "volumeSlider", at({0.5f, 0.0f}, {70, 370}, {340, 40}), 0.0f,
                                 1.0f, kMenuMusicVolume, menu, "VolumeController");
    menu.volumeSlider = ref_to(slider);
    // The focus scope sits on the card's parent, not on the card, and is used without a null
    // check, so make_card has to have put one there.
    card.parent()->get_component<FocusScope>()->first = {slider.game_object().ref()};
    // The bindings screen is built right here, along with the panel, and what the builder returns
    // becomes the target of the button's "Open".
    make_button(card, "Controls", at({0.5f, 0.0f}, {-140, 280}, {260, 56}), "Controls",
                build_bindings_screen(canvas.engine()), "Open");
    make_button(card, "Options", at({0.5f, 0.0f}, {140, 280}, {260, 56}), "Options",
                build_options_screen(canvas.engine()), "Open");
    add_parking_aid_row(card, 190.0f);
    make_button_row(card, menu, {{"Back", "Back"}}, 200.0f);
    // The menu gets the card's parent rather than the card, so switching the panel on or off takes
    // in everything around the card as well.
    menu.SettingPanel = card.parent()->ref();
}

void build_exit_panel(GameObject& canvas, MainMenu& menu) {
    GameObject& card = make_card(canvas, "ExitPanel", "Leave kerbside?", {640, 360});
    make_label(card, "Hint", at({0.5f, 0.55f}, {0, 0}, {580, 50}), "Your progress is saved.", 32);
    // A stray Return on the quit confirmation keeps the player in the game.
    FocusScope* scope = card.parent()->get_component<FocusScope>();
    scope->first = {nullptr};  // placeholder, replaced once "no" exists
    make_button_row(card, menu, {{"yes", "Quit"}, {"no", "Stay"}}, 200.0f);
    // The lookup uses the name from the pair above, so it has to follow make_button_row. Were "no"
    // renamed there, the scope would be left with its null entry and no button of its own
    // choosing.
    if (GameObject* no = card.find_child("no")) {
        scope->first = {no->ref()};
    }
    menu.ExitPanel = card.parent()->ref();
}

void build_showroom_panel(GameObject& canvas, MainMenu& menu) {
    // See-through: the car on the turntable is what the player looks at.
    GameObject& panel = make_panel(canvas, "CarsSelection", fill_parent(), kClear);
    back_button(panel, menu);
    make_label(panel, "Title", at({0.5f, 1.0f}, {0, -60}, {600, 80}), "Showroom", 56).bold = true;
    auto& caption = panel.add_component<CarCaption>();
    caption.menu = ref_to(menu);
    caption.label = ref_to(make_label(panel, "carTitle", at({0.5f, 1.0f}, {0, -130}, {500, 60}),
                                      kCarModels[0].title, 38));
    // Titles are added in the order of kCarModels, so a title's index is its model's index, and
    // the label starts on entry 0. A model added to the table gets its caption without a change
    // here.
    for (const CarModel& model : kCarModels) {
        caption.titles.emplace_back(model.title);
    }

    GameObject& balance =
        make_panel(panel, "Balance", at({1.0f, 1.0f}, {-30, -25}, {300, 70}), kTagColor);
    make_label(balance, "CashLabel", at({0.0f, 0.5f}, {18, 0}, {90, 50}), "Cash", 28).alignment =
        LabelAlign::Left;
    Text& cash =
        make_label(balance, "totalScoreText", at({1.0f, 0.5f}, {-18, 0}, {180, 60}), "0", 40);
    cash.alignment = LabelAlign::Right;
    menu.totalScoreText = ref_to(cash);
    // The 200 here is caption text only; no amount is passed with the binding, so the two have to
    // be kept in step by hand.
    make_button(panel, "watch_video", at({1.0f, 1.0f}, {-30, -110}, {300, 70}), "Watch video +200",
                menu, "watch_video");

    Button& forward = make_button(panel, "CarForword", at({1.0f, 0.5f}, {-90, 20}, {110, 130}), ">",
                                  menu, "CarForword");
    Button& backward = make_button(panel, "CarBackWord", at({0.0f, 0.5f}, {90, 20}, {110, 130}),
                                   "<", menu, "CarBackWord");
    menu.carButton = {forward.game_object().ref(), backward.game_object().ref()};

    // The price tag spans about -320 to -20 and Buy 20 to 320 at the same height as Select, which
    // spans -170 to 170. They overlap, so Select and the buying pair are not meant to show
    // together.
    GameObject& tag =
        make_panel(panel, "CostofcarImage", at({0.5f, 0.0f}, {-170, 110}, {300, 92}), kTagColor);
    make_label(tag, "PriceLabel", at({0.0f, 0.5f}, {18, 0}, {90, 50}), "Price", 28).alignment =
        LabelAlign::Left;
    Text& price = make_label(tag, "costofcarText", at({1.0f, 0.5f}, {-18, 0}, {180, 60}), "", 40);
    price.alignment = LabelAlign::Right;
    menu.CostofcarImage = tag.ref();
    menu.costofcarText = ref_to(price);
    Button& buy = make_button(panel, "buyCarBtn", at({0.5f, 0.0f}, {170, 110}, {300, 92}), "Buy",
                              menu, "buyCarBtn");
    menu.buyBtn = buy.game_object().ref();
    // Both fields refer to the same button, so hiding or showing it through one affects the other.
    menu.buyButton = menu.buyBtn;
    // One select button for both fields, so a car that is not owned never offers it.
    Button& select = make_button(panel, "SelectLevels", at({0.5f, 0.0f}, {0, 110}, {340, 92}),
                                 "Select", menu, "SelectLevels");
    menu.selectCar = select.game_object().ref();
    menu.SelectButton = menu.selectCar;
    // The showroom opens on the way forward: Select for an owned car, Buy for the others.
    panel.add_component<FocusScope>().first = {menu.selectCar, menu.buyBtn};
    menu.CarsSelection = panel.ref();
}

}  // namespace kb
