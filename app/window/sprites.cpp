/*
 * Loads PNG files into SDL textures on demand and keeps them by path. Get hands out copies of the
 * stored handle, while the cache stays the owner and destroys the textures in Clear, so a copy
 * must not be used after Reset or destruction.
 */
#include "app/window/sprites.hpp"

#include <SDL.h>
#include <stb_image.h>

#include <utility>

#include "engine/services/resources.hpp"

namespace app::window {

SpriteCache::~SpriteCache() { Clear(); }

void SpriteCache::Clear() {
    for (auto& [path, sprite] : sprites_) {
        if (sprite.texture) SDL_DestroyTexture(sprite.texture);
    }
    sprites_.clear();
}

void SpriteCache::Reset(SDL_Renderer* renderer, const engine::Resources* resources) {
    // Runs before the renderer is replaced: SDL frees textures with their renderer, so the old one
    // must still exist while textures are cached.
    Clear();
    renderer_ = renderer;
    resources_ = resources;
}

Sprite SpriteCache::Get(const std::string& path) {
    auto it = sprites_.find(path);
    if (it != sprites_.end()) return it->second;
    Sprite sprite;
    if (renderer_ && resources_) {
        if (auto file = resources_->SpriteFile(path); file && resources_->SpriteExists(path)) {
            int w = 0, h = 0, channels = 0;
            // The last argument forces four channels whatever the file holds, which matches RGBA32
            // and the row length of w * 4 bytes below.
            unsigned char* pixels = stbi_load(file->c_str(), &w, &h, &channels, 4);
            if (!pixels) {
                problems_.push_back("sprite \"" + path + "\" (" + *file +
                                    "): " + stbi_failure_reason());
            } else {
                SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                                     SDL_TEXTUREACCESS_STATIC, w, h);
                if (tex) {
                    SDL_UpdateTexture(tex, nullptr, pixels, w * 4);
                    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
                    sprite = {tex, w, h};
                } else {
                    problems_.push_back("sprite \"" + path + "\": " + SDL_GetError());
                }
                stbi_image_free(pixels);
            }
        }
    }
    // Failures are stored too, as a null texture, so the next Get neither reads the file nor
    // reports again.
    sprites_.emplace(path, sprite);
    return sprite;
}

std::vector<std::string> SpriteCache::TakeProblems() { return std::exchange(problems_, {}); }

}  // namespace app::window
