/*
 * Answers font requests from ImGui's global atlas, so a current ImGui context is needed, and image
 * requests with null.
 */
#include "toolkit/resources.h"

namespace toolkit {

ImFont* DefaultResources::font(const FontFace&, float)
{
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    return atlas->Fonts.empty() ? ImGui::GetFont() : atlas->Fonts[0];
}

ImTextureID DefaultResources::image(const std::string&, int, int)
{
    return nullptr;
}

}
