// RtlMirror: mirrors a node's horizontal placement for right-to-left interfaces.
#include "shell/rtl_mirror.h"

#include "data/localization_manager.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_language.h"

namespace pj {

namespace {
// Flips a node's layout between its built form and its mirror image as the interface language
// changes direction. Awake captures the built values, which Apply always computes from, so
// repeated switches do not accumulate changes. OnEnable also applies the direction at once,
// catching a language change made while the node was disabled.
TextAnchor MirrorAnchor(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft: return TextAnchor::UpperRight;
        case TextAnchor::UpperRight: return TextAnchor::UpperLeft;
        case TextAnchor::MiddleLeft: return TextAnchor::MiddleRight;
        case TextAnchor::MiddleRight: return TextAnchor::MiddleLeft;
        case TextAnchor::LowerLeft: return TextAnchor::LowerRight;
        case TextAnchor::LowerRight: return TextAnchor::LowerLeft;
        default: return a;
    }
}
} // namespace

void RtlMirror::Awake() {
    if (auto* rt = GetComponent<RectTransform>()) {
        anchorMin_ = rt->anchorMin;
        anchorMax_ = rt->anchorMax;
        pivot_ = rt->pivot;
        position_ = rt->anchoredPosition;
        captured_ = true;
    }
    // Without a Text, alignment_ stays -1 and Apply leaves alignment alone.
    if (auto* t = GetComponent<Text>()) alignment_ = static_cast<int>(t->alignment);
}

void RtlMirror::OnEnable() {
    handler_ = LocalizationManager::OnLanguageChange().AddListener([this] { Apply(); });
    Apply();
}

void RtlMirror::OnDisable() { LocalizationManager::OnLanguageChange().RemoveListener(handler_); }

void RtlMirror::Apply() {
    const bool rtl = IsRightToLeftLanguage(Text::interfaceLanguage);
    // mirrored_ starts false, so a left-to-right node is not touched until the first switch to a
    // right-to-left language.
    if (rtl == mirrored_) return;
    mirrored_ = rtl;
    if (auto* rt = GetComponent<RectTransform>(); rt && captured_) {
        // Min and max trade places as they are mirrored, which keeps min at or below max: x
        // anchors 0 and 0.25 become 0.75 and 1.
        rt->anchorMin = rtl ? Vector2{1 - anchorMax_.x, anchorMin_.y} : anchorMin_;
        rt->anchorMax = rtl ? Vector2{1 - anchorMin_.x, anchorMax_.y} : anchorMax_;
        rt->pivot = rtl ? Vector2{1 - pivot_.x, pivot_.y} : pivot_;
        // The offset is measured from the anchors, which are already mirrored, so only its sign
        // flips: 20 becomes -20.
        rt->anchoredPosition = rtl ? Vector2{-position_.x, position_.y} : position_;
    }
    if (auto* t = GetComponent<Text>(); t && alignment_ >= 0) {
        const auto base = static_cast<TextAnchor>(alignment_);
        t->alignment = rtl ? MirrorAnchor(base) : base;
    }
}

} // namespace pj
