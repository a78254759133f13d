// Writes a PDF for the reader's benchmark: PAGES pages of thirty body lines
// under a running header that carries the page's number, a page number below,
// and an outline of ENTRIES entries that match no line, either in a row (flat)
// or each inside the one before (deep).
//   tool_make_pdf OUT PAGES ENTRIES flat|deep
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/pdf_writer.h"

int main(int argc, char** argv) {
    // Needs exactly four arguments; otherwise it prints the usage and exits with 2.
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s OUT PAGES ENTRIES flat|deep\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for a non-numeric argument.
    const int pages = std::atoi(argv[2]);
    const int entries = std::atoi(argv[3]);
    // Any fourth argument other than "deep" gives a flat outline.
    const bool deep = std::strcmp(argv[4], "deep") == 0;
    // The references below treat objects[i] as PDF object i + 1: catalog 1, pages 2 and font 3, as
    // "2 0 R" and "3 0 R" assume.
    std::vector<std::string> objects(3);  // catalog, pages, font; the rest follow
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    std::vector<int> kids;
    for (int p = 1; p <= pages; ++p) {
        // The header sits at 72,760; each of the 30 lines steps 14 units down, and the page number
        // comes 20 further down.
        std::string content =
            "BT /F1 10 Tf 72 760 Td (THE BOOK, PAGE " + std::to_string(p) + ") Tj 0 -30 Td";
        for (int l = 1; l <= 30; ++l) {
            content += " (Line " + std::to_string(l) + " of page " + std::to_string(p) +
                       " holds some words of the body text here.) Tj 0 -14 Td";
        }
        content += " 0 -20 Td (" + std::to_string(p) + ") Tj ET";
        // Length is the content's byte count. Each page adds its stream, then its page object, so
        // page p's stream is object 2p + 2 and its page is object 2p + 3; page 1 uses objects 4
        // and 5.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "\nendstream");
        const int stream = static_cast<int>(objects.size());
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          std::to_string(stream) +
                          " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        kids.push_back(static_cast<int>(objects.size()));
    }
    std::string list;
    for (int k : kids) list += std::to_string(k) + " 0 R ";
    // Filled only after the loop, because it needs every page's object number.
    objects[1] = "<< /Type /Pages /Kids [" + list + "] /Count " + std::to_string(pages) + " >>";
    // An empty slot reserves the outline root's number (2 × pages + 4) so that entries can point
    // to it; it is filled in further down.
    objects.push_back("");  // the outline's root
    const int root = static_cast<int>(objects.size());
    const int first = root + 1;
    for (int e = 0; e < entries; ++e) {
        const int self = first + e;
        std::string item =
            "<< /Title (Entry " + std::to_string(e) + " that names no line) /Dest [" +
            std::to_string(kids[static_cast<size_t>(e) % kids.size()]) + " 0 R /Fit]";
        // Each entry's parent is the one before it, and the first entry's parent is the root. Each
        // entry has the next as its only child and Count equal to the entries below it: with 3
        // entries, entry 0 has Count 2, entry 1 has Count 1, and entry 2 has none.
        if (deep) {
            item += " /Parent " + std::to_string(e == 0 ? root : self - 1) + " 0 R";
            if (e + 1 < entries) {
                item += " /First " + std::to_string(self + 1) + " 0 R /Last " +
                        std::to_string(self + 1) + " 0 R /Count " + std::to_string(entries - e - 1);
            }
        } else {
            // Flat entries are siblings under the root, chained with Prev and Next.
            item += " /Parent " + std::to_string(root) + " 0 R";
            if (e > 0) item += " /Prev " + std::to_string(self - 1) + " 0 R";
            if (e + 1 < entries) item += " /Next " + std::to_string(self + 1) + " 0 R";
        }
        objects.push_back(item + " >>");
    }
    // In a deep outline only the first entry is a direct child of the root, so it is both First
    // and Last.
    const int last = deep ? first : first + entries - 1;
    objects[static_cast<size_t>(root) - 1] =
        entries == 0 ? "<< /Type /Outlines /Count 0 >>"
                     : "<< /Type /Outlines /First " + std::to_string(first) + " 0 R /Last " +
                           std::to_string(last) + " 0 R /Count " + std::to_string(entries) + " >>";
    // The catalog comes last because it needs the outline root's number.
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /Outlines " + std::to_string(root) + " 0 R >>";

    std::ofstream(argv[1], std::ios::binary) << quillon::test::PdfOfObjects(objects);
    return 0;
}
