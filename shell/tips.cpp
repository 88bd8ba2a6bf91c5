// Tips: the two styles.
#include "shell/tips.h"

namespace pj {

void Tips::SetStyle(int s) {
    style = s;
    if (title1) title1->SetActive(s == 1);
    if (title2) title2->SetActive(s != 1);
    if (closeButton) closeButton->SetActive(s == 1);
}

} // namespace pj
