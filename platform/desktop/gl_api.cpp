// GlApi: entry points through SDL's loader.
#include "platform/desktop/gl_api.h"

#include <SDL.h>

namespace pj::desktop {

// Needs a current GL context. It stops at the first missing name, leaving earlier pointers set and
// `es` already changed, so the table is usable only after true.
bool GlApi::Load(bool isEs, std::string& error) {
    es = isEs;
// One name serves twice: Viewport is the member assigned and, stringized, the "glViewport" looked
// up.
#define PJ_GL_LOAD(type, name)                                                                                                   \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                                            \
    if (name == nullptr) {                                                                                                       \
        error = "missing GL function gl" #name;                                                                                  \
        return false;                                                                                                            \
    }
    PJ_GL_FUNCTIONS(PJ_GL_LOAD)
#undef PJ_GL_LOAD
    return true;
}

} // namespace pj::desktop
