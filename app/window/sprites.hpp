#pragma once
// Sprites of the resources (PNG files) as textures of the window's renderer, loaded on
// first use and kept. A sprite that is missing or unreadable is remembered as such
// and reported once.
#include <map>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {
class Resources;
}

namespace app::window {

struct Sprite {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

class SpriteCache {
public:
    SpriteCache() = default;
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // Textures belong to one renderer: changing it drops every texture.
    void Reset(SDL_Renderer* renderer, const engine::Resources* resources);
    // None (a null texture) when the sprite is missing.
    Sprite Get(const std::string& path);
    // Reasons for sprites that could not be loaded, each once.
    std::vector<std::string> TakeProblems();

private:
    void Clear();
    SDL_Renderer* renderer_ = nullptr;
    const engine::Resources* resources_ = nullptr;
    std::map<std::string, Sprite, std::less<>> sprites_;
    std::vector<std::string> problems_;
};

}  // namespace app::window
