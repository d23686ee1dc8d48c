#include "app/entry.h"

int main() {
    return WinMain(nullptr, nullptr, "", ShowCommandNormal);
}
