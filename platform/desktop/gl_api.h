// GlApi: the OpenGL 3.3 core / OpenGL ES 3.0 entry points the renderer uses, loaded at run
// time through SDL_GL_GetProcAddress (SDL loads libGL itself; there is no link-time GL).
// Deliberately only the common subset of both APIs, so there is one drawing code path.
#pragma once

#include <GL/glcorearb.h>

#include <string>

namespace pj::desktop {

// The single list of entry points, each row pairing a function pointer type from glcorearb.h with
// the GL name minus its "gl" prefix. X is a macro supplied by the user of the list, which turns
// every row into a declaration or a load step. To add a function, add one row; the member and its
// loading both follow from it. A row must name something that desktop GL and ES both provide,
// because one missing entry makes Load fail as a whole. Each row but the last ends in a backslash,
// and a line comment placed inside would swallow the rows after it.
#define PJ_GL_FUNCTIONS(X)                                                                                                       \
    X(PFNGLGETSTRINGPROC, GetString)                                                                                             \
    X(PFNGLGETERRORPROC, GetError)                                                                                               \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                               \
    X(PFNGLSCISSORPROC, Scissor)                                                                                                 \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                                           \
    X(PFNGLCLEARPROC, Clear)                                                                                                     \
    X(PFNGLENABLEPROC, Enable)                                                                                                   \
    X(PFNGLDISABLEPROC, Disable)                                                                                                 \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                                             \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                                             \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                                             \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                                       \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                                       \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                                     \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                                         \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                               \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                                       \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                                     \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                                           \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                                         \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                             \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                                     \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                                           \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                             \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                                             \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                                             \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                                                                             \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                                             \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                                               \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                                           \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                                           \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                                           \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                                           \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                                                     \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                                     \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                                 \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                                                         \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                                                                   \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                                       \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                                   \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                                           \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                                               \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                                               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                                         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                                                 \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                                         \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                                           \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                                       \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)                                                                         \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                                         \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                                         \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                           \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                                     \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                                   \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                                     \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                                         \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                                           \
    X(PFNGLFINISHPROC, Finish)

// A table of function pointers, called like methods, as in gl.Viewport(0, 0, w, h). It owns no
// context and no GL object, so destroying it releases nothing, and a copy simply holds the same
// addresses. Call Load once a context is current and use the pointers only when it returned true.
// On some platforms the addresses belong to the context they were loaded from, so after creating a
// different context, load again before drawing. The pointers do no checking of their own: GL
// errors are still reported through GetError.
struct GlApi {
// Turns one row into a member: (PFNGLVIEWPORTPROC, Viewport) becomes "PFNGLVIEWPORTPROC Viewport =
// nullptr;". The semicolon has to be part of this macro because the rows of the list have no
// separator between them. Starting from null gives every pointer a known value before Load, but
// calling one in that state is undefined behaviour and usually crashes. The pointer types carry
// the parameter list and calling convention, so the compiler checks the arguments of each call
// just as it would for a linked function.
#define PJ_GL_MEMBER(type, name) type name = nullptr;
    // Expands to the members in list order, ahead of `es`. Load expands the same list with its own
    // macro, so no member can be declared and then forgotten when loading. The helper macro is
    // undefined straight afterwards to keep it out of the files that include this header, but
    // PJ_GL_FUNCTIONS itself has to stay defined because gl_api.cpp uses it. Adding, removing or
    // reordering rows changes the layout of the struct, so everything that includes this header
    // must be rebuilt together.
    PJ_GL_FUNCTIONS(PJ_GL_MEMBER)
#undef PJ_GL_MEMBER
    bool es = false; // OpenGL ES context: shaders get the ES version line

    // Loads every entry point from the current context; on failure `error` names the first
    // missing one.
    bool Load(bool isEs, std::string& error);
};

} // namespace pj::desktop
