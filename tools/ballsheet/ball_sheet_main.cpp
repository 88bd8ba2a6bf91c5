// ballsheet: draws every ball's picture, as the ball list shows them, into one sheet, and each
// picture alone, and writes them as PNGs.
//   ballsheet --out DIR [--assets DIR] [--size PIXELS] [--background #RRGGBB]
// Deliberately a tool, not a test: its output is for looking at (tests check the pictures).
#include "data/core_data.h"
#include "data/csv_reader.h"
#include "engine/engine_all.h"
#include "engine/file_system.h"
#include "engine/render/mesh_picture.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/sdl_window.h"
#include "scenes/ball_characters.h"
#include "scenes/scene_values.h"

#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

// English names from the shipped localisation table.
std::map<std::string, std::string> EnglishNames(const std::string& assets) {
    std::map<std::string, std::string> out;
    const auto text = pj::FileSystem::ReadAllText(assets + "/package/localization.csv");
    // Without the table the map is empty, and the labels show each ball's name key instead.
    if (!text) return out;
    const pj::CsvGrid grid = pj::CSVReader::SplitCsvGrid(*text);
    // Row 0 is skipped and so is the last row: a height of 5 reads rows 1 to 3. Adding 1 on the
    // left, not subtracting on the right, keeps a height of 0 from wrapping around. If a key comes
    // twice, the later row wins.
    for (std::size_t line = 1; line + 1 < grid.Height(); ++line) out[grid.Cell(0, line)] = grid.Cell(1, line);
    return out;
}

} // namespace

// Builds a small scene with one cell per ball, steps the engine until the pictures are drawn, and
// saves the frame as the sheet. Then it draws each picture again by itself at the requested size.
// Returns 2 for bad arguments and 1 when the window, the renderer or a PNG fails.
int main(int argc, char** argv) {
    using namespace pj;
    using namespace pj::desktop;
    std::string out = ".", assets = PONDJUMP_ASSETS_DIR;
    int size = 320;
    Color background(0.93f, 0.94f, 0.97f);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--out" && more) {
            out = argv[++i];
        } else if (a == "--assets" && more) {
            assets = argv[++i];
        } else if (a == "--size" && more) {
            size = std::atoi(argv[++i]);
        } else if (a == "--background" && more && ParseColor(argv[i + 1], background)) {
            // The condition has already parsed the value, so only the index moves on. A colour
            // that does not parse ends in the usage message.
            ++i;
        } else {
            std::fprintf(stderr, "usage: ballsheet --out DIR [--assets DIR] [--size PIXELS] [--background #RRGGBB]\n");
            return 2;
        }
    }
    std::error_code ec;
    // The error is not looked at: a folder that could not be made shows up when the sheet is
    // saved.
    std::filesystem::create_directories(out, ec);
    SdlWindow::Options wo;
    // The same 720 that the columns below divide, so change both together.
    wo.width = 720;
    wo.height = 1280;
    SdlWindow window;
    std::string error;
    if (!window.Open(wo, error)) {
        std::fprintf(stderr, "ballsheet: %s (run under xvfb-run)\n", error.c_str());
        return 1;
    }
    // Locals are destroyed in reverse order: the engine goes before the input and renderer it
    // points to, and the renderer before the window whose GL it uses.
    GlRenderer renderer;
    if (!renderer.Init(window.Gl(), error)) {
        std::fprintf(stderr, "ballsheet: %s\n", error.c_str());
        return 1;
    }
    renderer.SetViewport(window.DrawableWidth(), window.DrawableHeight());
    DesktopInput input(window);
    Engine engine(EnginePlatform{nullptr, &renderer, &input, nullptr, nullptr});

    const BallCatalogue& catalogue = BallCatalogue::Get(assets);
    CoreData core; // only its ball arrays are filled
    RegisterBallCharacters(catalogue, core);
    const auto names = EnglishNames(assets);

    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = background;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->Stretch();
    const int columns = 4;
    // Four columns of 180 units each. The row height of 236 leaves room for the label under a
    // picture.
    const float cellW = 720.0f / columns, cellH = 236;
    for (const BallInfo& ball : catalogue.balls) {
        // The place follows from the id, not from the order in the catalogue. Ball 5 is in column
        // 1, row 1: x = 180, y = -20 - 236 = -256. An unused id leaves an empty cell.
        const float x = cellW * static_cast<float>(ball.id % columns), y = -20 - cellH * static_cast<float>(ball.id / columns);
        GameObject* cell = GameObject::Create("Ball" + std::to_string(ball.id), &canvas->transform);
        auto* rt = cell->AddComponent<RectTransform>();
        // Anchor and pivot are both the top left corner, so x counts from the left edge and y gets
        // more negative going down.
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->anchoredPosition = {x + 10, y};
        // 160 by 160, centred in the column by the 10 units added to x.
        rt->sizeDelta = {cellW - 20, cellW - 20};
        cell->AddComponent<Image>()->sprite = BallPictureName(ball.id);
        GameObject* label = GameObject::Create("Name", &canvas->transform);
        auto* lt = label->AddComponent<RectTransform>();
        lt->anchorMin = lt->anchorMax = {0, 1};
        lt->pivot = {0, 1};
        // The label's top is 166 below the cell's y, which is 6 below the picture's lower edge.
        // For ball 5 that is -422.
        lt->anchoredPosition = {x, y - cellW + 14};
        lt->sizeDelta = {cellW, 40};
        auto* text = label->AddComponent<Text>();
        auto it = names.find(ball.nameKey);
        // A star after the name marks a ball with `video` set.
        text->text = std::to_string(ball.id) + " " + (it != names.end() ? it->second : ball.nameKey) + (ball.video ? " *" : "");
        text->fontSize = 24;
        text->color = Color(0.15f, 0.16f, 0.22f);
    }
    for (int frame = 0; frame < 8; ++frame) { // pictures are drawn a few per frame
        window.PumpEvents();
        engine.Step(1.0 / 60);
    }
    const std::string sheet = out + "/balls_sheet.png";
    // Has to come after the steps above, or pictures still waiting to be drawn would be absent
    // from the sheet.
    if (!renderer.SavePng(sheet)) return 1;
    std::printf("%s (%d pictures drawn)\n", sheet.c_str(), renderer.Pictures().Drawn());

    std::vector<std::uint8_t> rgba;
    for (const BallInfo& ball : catalogue.balls) {
        const MeshPicture* pic = MeshPictures::Find(BallPictureName(ball.id));
        // Drawn anew at `size`, not cut from the sheet, so the sheet's layout does not affect
        // these files. The rgba buffer is reused from ball to ball.
        if (pic == nullptr || !renderer.Pictures().Draw(*pic, size, rgba)) return 1;
        const std::string path = out + "/ball_" + std::to_string(ball.id) + "_" + ball.model + ".png";
        // The last argument is the bytes per row, four per pixel: 1280 for the default size of
        // 320.
        if (!stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4)) return 1;
        int vertices = 0, triangles = 0;
        // A picture can have several meshes, so the printed numbers are sums over its parts.
        for (const MeshPart& part : pic->parts) {
            vertices += part.mesh->VertexCount();
            triangles += part.mesh->TriangleCount();
        }
        std::printf("%2d %-9s %zu parts, %5d vertices, %5d triangles%s\n", ball.id, ball.model.c_str(), pic->parts.size(),
                    vertices, triangles, ball.video ? ", video" : "");
    }
    std::printf("%zu pictures of %d pixels in %s\n", catalogue.balls.size(), size, out.c_str());
    return 0;
}
