// SharePanel: the view, the copy and the close.
#include "services/local/share_panel.h"

#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "services/local/panel_ui.h"

namespace pj {

// Builds the share sheet as a tree of engine UI objects and answers its opener exactly when the
// sheet goes. Open creates the tree, ties the buttons to Copy and Close, and publishes the panel
// in the static current_, which Current returns. Copy notes in the copied flag that the button was
// used, and that flag is the answer given to onClose. Close and OnDestroy can both end the panel,
// so they use current_ to settle which of them answers.
SharePanel* SharePanel::Current() { return current_; }

SharePanel* SharePanel::Open(const std::string& title, const std::string& message, const std::string& link) {
    using namespace panel_ui;
    if (current_) current_->Close(); // one sheet at a time: a new share replaces the old one
    GameObject* root = Root("SharePanel", 950);
    Fill(root, Color(0, 0, 0, 0.6f));
    auto* panel = root->AddComponent<SharePanel>();
    panel->title = title;
    panel->message = message;
    panel->link = link;

    GameObject* sheet = Child(root, "Sheet");
    auto* rt = Place(sheet, Vector2(0.5f, 0), Vector2(0, 330), Vector2(0, 660));
    rt->anchorMin = Vector2(0, 0);
    rt->anchorMax = Vector2(1, 0);
    Fill(sheet, kCard);
    Text* head = Label(sheet, "Title", Vector2(0.5f, 1), Vector2(40, -70), Vector2(520, 70), "<icon=share>  " + title, 44, kInk);
    head->bold = true;
    panel->closeButton =
        IconButton(sheet, "Close", Vector2(1, 1), Vector2(-75, -70), Vector2(90, 90), "close", "", Color(0.25f, 0.26f, 0.32f, 1));
    panel->closeButton->onClick.AddListener([panel] { panel->Close(); });

    GameObject* box = Child(sheet, "Box");
    Place(box, Vector2(0.5f, 1), Vector2(0, -270), Vector2(640, 260));
    Fill(box, Color(0.08f, 0.09f, 0.13f, 1));
    panel->messageText = Label(box, "Message", Vector2(0.5f, 1), Vector2(0, -80), Vector2(600, 140), message, 34, kInk);
    panel->messageText->richText = false; // a song name is shown as it is
    panel->linkText = Label(box, "Link", Vector2(0.5f, 0), Vector2(0, 50), Vector2(600, 60), link, 28, kAccent);
    panel->linkText->richText = false;
    panel->linkText->wrap = false;
    panel->linkText->overflow = TextOverflow::Ellipsis;

    panel->copyButton = IconButton(sheet, "Copy", Vector2(0.5f, 0), Vector2(0, 165), Vector2(460, 110), "share",
                                   LocalizationManager::Text("COPY_LINK"), Color(0.2f, 0.55f, 0.95f, 1));
    panel->copyButton->onClick.AddListener([panel] { panel->Copy(); });
    panel->copiedText = Label(sheet, "Copied", Vector2(0.5f, 0), Vector2(0, 60), Vector2(600, 60),
                              "<icon=check>  " + LocalizationManager::Text("LINK_COPIED"), 32, kGood);
    // The confirmation is built with the sheet but stays hidden until Copy shows it.
    panel->copiedText->gameObject()->SetActive(false);
    current_ = panel;
    return panel;
}

void SharePanel::Copy() {
    // The newline goes in only between two non-empty parts: message "Hi" and link "L" give "Hi", a
    // line break and "L", while an empty part leaves the other on its own.
    const std::string text = link.empty() ? message : (message.empty() ? link : message + "\n" + link);
    lastCopied = text;
    if (clipboard && !clipboard(text)) Log::Warn("Pondjump SharePanel.Copy: the clipboard did not take the text");
    copied = true;
    if (copiedText) copiedText->gameObject()->SetActive(true);
}

void SharePanel::Close() {
    if (closed_) return;
    closed_ = true;
    // Must happen before Destroy: OnDestroy returns early when current_ is no longer this panel,
    // which keeps the callback from being answered twice.
    if (current_ == this) current_ = nullptr;
    gameObject()->SetActive(false);
    Destroy(gameObject());
    // Called last, from a local: the handler may open another sheet, and Open then finds current_
    // already null instead of closing this panel again.
    if (auto done = std::move(onClose)) done(copied);
}

void SharePanel::OnDestroy() {
    // After Close, or for a panel that was replaced, there is nothing left to answer.
    if (current_ != this) return;
    current_ = nullptr;
    if (auto done = std::move(onClose)) done(copied); // gone with its engine: still answer once
}

} // namespace pj
