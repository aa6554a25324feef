// A web view that shows a colour of the skin instead of the browser's white
// while its page has not drawn anything yet.
#pragma once

#include <webkit2/webkit2.h>

namespace qiv {

// Paints the view in rgb (0xRRGGBB) until its page has drawn its first frame,
// then gives the view back the browser's white, so a page without a
// background of its own still looks as it would in any browser.
void PaintUntilFirstFrame(WebKitWebView* view, unsigned rgb);

// Whether the view still shows the colour (its page has drawn no frame yet).
bool AwaitsFirstFrame(WebKitWebView* view);

}  // namespace qiv
