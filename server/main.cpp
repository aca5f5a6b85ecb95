#include <cstdio>

int main() {
    std::puts("xiuxian-server: not built yet");
    return 0;
}
