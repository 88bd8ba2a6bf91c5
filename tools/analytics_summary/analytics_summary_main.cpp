// analytics_summary: event counts per name from analytics JSON lines files.
//   analytics_summary FILE...      (e.g. the data folder's analytics_engine*.jsonl; "-" = stdin)
// Exit codes: 0 done, 1 a file could not be read, 2 no file given.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/analytics_summary/summary.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: analytics_summary FILE... (\"-\" reads standard input)\n");
        return 2;
    }
    pj::tools::Summary s;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        std::string text;
        if (path == "-") {
            text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        } else {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "analytics_summary: cannot read %s\n", path.c_str());
                status = 1;
                continue;
            }
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        pj::tools::AddLines(s, text);
    }
    std::fputs(pj::tools::Report(s).c_str(), stdout);
    return status;
}
