#pragma once

namespace quillon {

class ConversionHost;
struct Services;

// "Start Converting To MP3": one batch over every row of the document list.
void PushButton1_Click(ConversionHost& host, Services& services);

}  // namespace quillon
