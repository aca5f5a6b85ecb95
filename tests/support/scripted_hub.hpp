// The hub face with its messages and answers set by a test, one at a time. Apart from
// the other scripted faces (scripted_services.hpp) because it needs no app composition:
// tests that link only the libraries they test use it too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/services/game_services.hpp"
#include "data/services/not_built.hpp"

namespace testsupport {

// The hub with its messages and answers scriptable, over the composed hub (or the hub's
// stand-in where a test composes none). A test records what the player was told by
// scripting the messages it watches.
class ScriptedHub : public services::Hub {
public:
    explicit ScriptedHub(
        std::shared_ptr<services::Hub> base = std::make_shared<services::NotBuiltHub>())
        : base_(std::move(base)) {}
    std::function<engine::Node*(const std::string&, int)> ShowTipFn;
    std::function<void(const std::string&)> ShowRollTipFn;
    std::function<engine::Node*(const std::string&)> ShowTipALLFn;
    std::function<void(int32_t, const std::string&)> QuestionLogFn;
    std::function<std::string(const core::Item&)> GetQualityColorFn;
    std::function<std::string()> hofFn;
    std::function<bool()> selllogFn;
    std::function<bool()> productIsTestFn;
    // The silence switch `noshowtip`, both ways; the base's switch while unscripted.
    std::function<bool()> noshowtipFn;
    std::function<void(bool)> SetNoshowtipFn;

    // Records each dialog as a line "tip:<text>" and each rolling tip as "roll:<text>"
    // of `lines`, which must outlive the hub's use.
    void RecordTipsInto(std::vector<std::string>& lines) {
        ShowTipFn = [&lines](const std::string& content, int) -> engine::Node* {
            lines.push_back("tip:" + content);
            return nullptr;
        };
        ShowRollTipFn = [&lines](const std::string& content) {
            lines.push_back("roll:" + content);
        };
    }

    services::Built Status() const override { return base_->Status(); }
    engine::Node* ShowTip(const std::string& content, int color) override {
        return ShowTipFn ? ShowTipFn(content, color) : base_->ShowTip(content, color);
    }
    void ShowRollTip(const std::string& content) override {
        ShowRollTipFn ? ShowRollTipFn(content) : base_->ShowRollTip(content);
    }
    engine::Node* ShowTipALL(const std::string& content) override {
        return ShowTipALLFn ? ShowTipALLFn(content) : base_->ShowTipALL(content);
    }
    void QuestionLog(int32_t code, const std::string& content) override {
        QuestionLogFn ? QuestionLogFn(code, content) : base_->QuestionLog(code, content);
    }
    std::string GetQualityColor(const core::Item& item) override {
        return GetQualityColorFn ? GetQualityColorFn(item) : base_->GetQualityColor(item);
    }
    std::string hof() override { return hofFn ? hofFn() : base_->hof(); }
    bool selllog() override { return selllogFn ? selllogFn() : base_->selllog(); }
    void SetSelllog(bool on) override { base_->SetSelllog(on); }
    bool noshowtip() override { return noshowtipFn ? noshowtipFn() : base_->noshowtip(); }
    void SetNoshowtip(bool on) override {
        SetNoshowtipFn ? SetNoshowtipFn(on) : base_->SetNoshowtip(on);
    }
    bool productIsTest() override {
        return productIsTestFn ? productIsTestFn() : base_->productIsTest();
    }
    bool backKeyDown() override { return base_->backKeyDown(); }
    engine::Node* hubNode() override { return base_->hubNode(); }
    bool showsToasts() override { return base_->showsToasts(); }
    std::string testSTR() override { return base_->testSTR(); }
    bool test() override { return base_->test(); }
    void CheckVersion(bool sign) override { base_->CheckVersion(sign); }
    void BtnQuitClick(bool tip) override { base_->BtnQuitClick(tip); }
    void AdjustmentLog(engine::Component& runner, const std::string& show) override {
        base_->AdjustmentLog(runner, show);
    }

private:
    std::shared_ptr<services::Hub> base_;
};

}  // namespace testsupport
