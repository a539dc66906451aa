// The showroom of the menu: the display of the car on show, stepping through the four cars,
// buying, selecting, and the rewarded video that pays cash.
#include <memory>

#include "advertising/video_result.h"
#include "engine/ads/quorin_network.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "front_end/main_menu.h"
#include "front_end/panel_switch.h"
#include "game_state/cash.h"

namespace kb {

namespace {

struct ShowroomCar {
    int price;
    const char* price_text;
    const char* ownership_key;  // null: always owned
    const char* selection_key;
};

constexpr int kShowroomCars = 4;
constexpr ShowroomCar kShowroom[kShowroomCars] = {
    {0, "", nullptr, "car1"},
    {10000, "10,000", "buy2", "car2"},
    {30000, "30,000", "buy3", "car3"},
    {50000, "50,000", "buy4", "car4"},
};

bool on_show(int index) {
    return index >= 0 && index < kShowroomCars;
}

bool owned(const Store& store, int index) {
    const char* key = kShowroom[index].ownership_key;
    return key == nullptr || store.read(key) == 1;
}

}  // namespace

void pay_showroom_video(Store& store, int result) {
    settle_video_result(store, result, MainMenu::kVideoReward);
}

void MainMenu::show_car(int index) {
    for (int i = 0; i < static_cast<int>(Cars.size()); ++i) {
        set_open(Cars[static_cast<std::size_t>(i)], i == index);
    }
}

void MainMenu::update() {
    const Store& store = engine().store();
    if (totalScoreText) {
        totalScoreText->set_text(std::to_string(store.read("cash")));
    }
    if (!on_show(CarIndex)) {
        return;
    }
    show_car(CarIndex);
    auto arrow = [this](std::size_t i) {
        return i < carButton.size() ? carButton[i] : Ref<GameObject>();
    };
    if (CarIndex == 0) {
        set_open(SelectButton, true);
        set_open(CostofcarImage, false);
        set_open(buyBtn, false);
        set_open(arrow(0), true);
        set_open(arrow(1), false);
        return;
    }
    if (CarIndex == 3) {
        set_open(arrow(0), false);
        set_open(arrow(1), true);
    }
    if (owned(store, CarIndex)) {
        if (CarIndex >= 2) {
            log_info("buyyy");
        }
        set_open(selectCar, true);
        set_open(buyBtn, false);
        set_open(CostofcarImage, false);
    } else {
        if (costofcarText) {
            costofcarText->set_text(kShowroom[CarIndex].price_text);
        }
        set_open(CostofcarImage, true);
        set_open(selectCar, false);
        // Also through the other field: a car that is not owned never offers a select button.
        set_open(SelectButton, false);
        set_open(buyBtn, true);
    }
}

void MainMenu::CarForword() {
    CarIndex = saturating_add(CarIndex, 1);
    if (CarIndex == kShowroomCars) {
        CarIndex = 0;
    }
    play_click();
}

void MainMenu::CarBackWord() {
    CarIndex = saturating_add(CarIndex, -1);
    if (CarIndex == -1) {
        CarIndex = kShowroomCars - 1;
    }
    play_click();
}

void MainMenu::buyCarBtn() {
    Store& store = engine().store();
    // An owned car is never charged again (an arrow and the buy button pressed in one frame
    // can reach here with an owned car on show).
    if (CarIndex >= 1 && CarIndex < kShowroomCars && !owned(store, CarIndex)) {
        const ShowroomCar& car = kShowroom[CarIndex];
        const int cash = store.read("cash");
        if (cash >= car.price) {
            const int left = saturating_add(cash, -car.price);
            // The cash and the ownership are saved together or not at all.
            store.write_all({{"cash", left}, {car.ownership_key, 1}});
            carmoney = left;
            set_open(CostofcarImage, false);
            set_open(selectCar, true);
            set_open(buyBtn, false);
        }
    }
    play_click();
}

void MainMenu::SelectLevels() {
    // Only a car the player owns can be chosen (an arrow and the select button pressed in one
    // frame could otherwise choose a car on show that is not bought).
    if (on_show(CarIndex) && !owned(engine().store(), CarIndex)) {
        play_click();
        return;
    }
    set_open(selectCar, false);
    if (on_show(CarIndex)) {
        Store& store = engine().store();
        for (int i = 0; i < kShowroomCars; ++i) {
            store.write(kShowroom[i].selection_key, i == CarIndex ? 1 : 0);
        }
    }
    set_open(LevelsSelection, true);
    set_open(CarsSelection, false);
    play_click();
}

void MainMenu::watch_video() {
    auto* network = engine().system<QuorinNetwork>();
    if (network == nullptr || !network->is_ready(kVideoPlacement)) {
        return;
    }
    // The result may come after the menu scene has gone (a level was pressed meanwhile): the
    // callback holds only the engine, whose store outlives every scene, and pays at most once.
    Engine* engine_ptr = &engine();
    auto answered = std::make_shared<bool>(false);
    QuorinShowOptions options;
    options.resultCallback = [engine_ptr, answered](QuorinShowResult result) {
        if (*answered) {
            return;
        }
        *answered = true;
        try {
            pay_showroom_video(engine_ptr->store(), static_cast<int>(result));
        } catch (const StoreWriteError& e) {
            log_error(e.what());
        }
    };
    network->show(kVideoPlacement, std::move(options));
}

void MainMenu::HandleShowResult(int result) {
    pay_showroom_video(engine().store(), result);
}

}  // namespace kb
