#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quillon::test {

// A PDF file of its objects, object k + 1 being objects[k] (the catalog first),
// with the cross-reference table and trailer readers look for; `info`, when
// given, is the number of its Info dictionary's object.
inline std::string PdfOfObjects(const std::vector<std::string>& objects, size_t info = 0) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t k = 0; k < objects.size(); ++k) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" +
           (info > 0 ? " /Info " + std::to_string(info) + " 0 R" : std::string()) +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace quillon::test
