// The detail view's three sub-panels over the upgrade rules: enhancement
// ("ShowObject/IntensifyEquipment"), gems ("ShowObject/InlayEquipment", with its gem
// picker) and inscription ("ShowObject/InscriptionEquipment"). `tran` is the detail
// view's root, the node that holds "ShowObject". Each opening rebinds the panel's
// buttons to the piece shown and rebuilds its state.
#pragma once

#include <vector>

#include "core/records/equipment.hpp"

namespace engine {
class Node;
}

namespace items {

void Intensify(engine::Node& tran, core::Equipment& piece);
void Inlay(engine::Node& tran, core::Equipment& piece);
void Inscription(engine::Node& tran, core::Equipment& piece);
// Hides the three sub-panels (the detail view does so whenever it shows a piece).
void HideSubPanels(engine::Node& tran);
// Binds the three help icons (`QuestionTip`).
void BindQuestionTips(engine::Node& tran);

}  // namespace items
