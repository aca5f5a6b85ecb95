#pragma once
// The system clipboard (text only). Headless runs and tests use MemoryClipboard; the
// window plugs in the real one.
#include <string>

namespace engine {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::string Get() = 0;
    virtual void Set(const std::string& text) = 0;
};

class MemoryClipboard : public Clipboard {
public:
    std::string Get() override { return text_; }
    void Set(const std::string& text) override { text_ = text; }

private:
    std::string text_;
};

}  // namespace engine
