// kerbside: a 3D driving and parking-challenge game.
#include <string>
#include <vector>

#include "app/app.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return kb::run_app(args);
}
