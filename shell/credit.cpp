// Credit: version text and close on touch.
#include "shell/credit.h"

#include "engine/platform/input.h"
#include "engine/ui/graphic.h"
#include "shell/util.h"

namespace pj {

void Credit::Start() {
    if (versionText) versionText->text = "V" + Util::appVersion;
}

void Credit::Update() {
    if (!armed_) {
        armed_ = !Input::GetPointer();
        return;
    }
    if (Input::GetPointerDown()) Close();
}

} // namespace pj
