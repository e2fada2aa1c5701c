// Takes the input as a font file: the font engine reads it through the filesystem, measures and
// kerns glyphs at a few sizes and draws text with it on a small picture.
#include "engine/foundation/shared_object.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/picture/font_engine.h"
#include "engine/picture/picture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	vx::io::Filesystem filesystem;
	vx::SetFilesystem(&filesystem);
	{
		vx::shared_ptr<vx::io::Memory> memory(new vx::io::Memory);
		filesystem.Mount(memory.get(), "@mem/");
		filesystem.FileSave("@mem/font.ttf", data, size);
		vx::FontEngine font;
		if (font.SetFont("@mem/font.ttf")) {
			vx::Picture picture(48, 24, vx::Picture::RGBA8);
			picture.ClearRGBA(0, 0, 0, 0);
			for (float size : {1.0f, 12.0f, 200.0f}) {
				font.SetSize(size);
				for (uint32_t code_point : {0u, 32u, 65u, 86u, 0xE9u, 0x4E2Du, 0x1F600u})
					font.GetGlyphInfo(code_point);
				float x, y;
				font.GetKerning('A', 'V', x, y);
				font.GetTextRect("AV\nTo \xC3\xA9", 0, 0);
				picture.DrawText(font, "AVTo\xF0\x9F\x98\x80", 1.5f, 18);
				picture.DrawGlyph(font, 'W', 30, 20);
			}
		}
	}
	filesystem.UnmountAll();
	vx::SetFilesystem(nullptr);
	return 0;
}
