// Placeholders so the window builds while the pipeline is being written.
#include "app/failure.h"
#include "pipeline/driver.h"
#include "pipeline/extraction.h"
#include "pipeline/speak.h"

namespace quillon {

void PushButton1_Click(ConversionHost&, Services&) {}
void SaveToWAV(const std::string&, const std::string&, ConversionHost&, Services&) {}
void ReturnDocumentString(const std::string&, ConversionHost&, Services&) {}
bool CheckWordInstalled(Services&) { return true; }

}  // namespace quillon
