// LocalizedText: label refresh on enable and on every language change.
#include "data/localized_text.h"

#include "data/localization_manager.h"
#include "engine/render/text3d.h"
#include "engine/ui/graphic.h"

namespace pj {

// A UI Text wins: the 3D text is looked up only when there is none, so this sets at most one of
// the two pointers.
void LocalizedText::Awake() {
    text = GetComponent<Text>();
    if (!text) text3D = GetComponent<Text3D>();
}

void LocalizedText::OnEnable() {
    // handler_ is 0 while unsubscribed, so a second enable adds no second listener.
    if (!handler_) handler_ = LocalizationManager::OnLanguageChange().AddListener([this] { Refresh(); });
    Refresh();
}

void LocalizedText::OnDisable() {
    if (handler_) LocalizationManager::OnLanguageChange().RemoveListener(handler_);
    handler_ = 0;
}

void LocalizedText::SetKey(std::string k) {
    key = std::move(k);
    Refresh();
}

void LocalizedText::Refresh() {
    // Without a key or a manager the label keeps what it already shows.
    if (key.empty() || !LocalizationManager::instance) return;
    std::string value = LocalizationManager::instance->GetLocalizedValue(key);
    if (text) text->text = std::move(value);
    else if (text3D) text3D->text = std::move(value);
}

} // namespace pj
