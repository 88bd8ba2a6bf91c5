// FileSelectorItem: one row of the file selector: a folder (tap lists it; in debug mode its
// "Add" imports every MP3 in it and one level below) or an MP3 file (tap asks to import it).
#pragma once

#include <string>

#include "engine/component.h"

namespace pj {

class Text;

class FileSelectorItem : public Component {
public:
    enum class ITEM_TYPE { FILE = 0, FOLDER = 1 };

    Text* title = nullptr;
    std::string path;
    ITEM_TYPE type = ITEM_TYPE::FILE;

    void SetValues(const std::string& name, const std::string& path, ITEM_TYPE type);
    void Item_Click();
    void Folder_Add();
};

} // namespace pj
