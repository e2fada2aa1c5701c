// The GUI's show-frame step against the same draw data drawn by a hand-written GL loop (one upload
// per list, one draw per command), at 1, 10 and 100 windows of 20 lines, on Mesa's software
// rasterizer through SDL's offscreen driver; and 10,000 texts through the GUI object against the
// library's own call, which measures the guards and the lock per call.
#include "bench/engine/imgui/gui_rig.h"

#include "engine/renderer/gl/gl_texture.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using bench::GetRig;
using bench::kHeight;
using bench::kWidth;
using bench::Rig;

// Windows of 20 lines each, side by side in rows, all on screen.
void BuildWindows(vx::DearImGui &gui, int count) {
	char line[32];
	for (int w = 0; w < count; ++w) {
		// ImGui identifies a window by its name, so the number keeps the windows apart; with one
		// shared name, all the lines would land in a single window.
		const std::string name = "Window " + std::to_string(w);
		// Ten columns of 128 and ten rows of 72 span the 1280 x 720 target: window 37 goes to
		// (896, 216).
		gui.SetNextWindowPos(float(w % 10) * 128, float(w / 10) * 72);
		gui.SetNextWindowSize(128, 320);
		gui.Begin(name.c_str());
		for (int i = 0; i < 20; ++i) {
			std::snprintf(line, sizeof(line), "Line %d of %d", i, w);
			gui.Text(line);
		}
		gui.End();
	}
}

void BM_GuiShowFrame(benchmark::State &state) {
	Rig &rig = GetRig();
	const int windows = int(state.range(0));
	for (auto _ : state) {
		// Building the windows stays off the clock, so only the frame switch and its drawing are
		// measured.
		state.PauseTiming();
		BuildWindows(rig.gui, windows);
		state.ResumeTiming();
		vx::DearImGui::OnShowFrame(*rig.renderer);
		// GL may queue the work and return early; waiting here charges the drawing to the
		// iteration that issued it.
		glFinish();
	}
}
BENCHMARK(BM_GuiShowFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same frame switch with the draw lists drawn by raw GL calls.
class RawDrawer {
public:
	RawDrawer() {
		const char *vertex = "#version 330 core\nuniform mat4 projection;\nin vec2 position;\nin vec2 uv;\nin vec4 "
		                     "colour;\nout vec2 f_uv;\nout vec4 f_colour;\nvoid main() { f_uv = uv; f_colour = colour; "
		                     "gl_Position = projection * vec4(position, 0.0, 1.0); }";
		const char *pixel = "#version 330 core\nuniform sampler2D image;\nin vec2 f_uv;\nin vec4 f_colour;\nout vec4 "
		                    "result;\nvoid main() { result = f_colour * texture(image, f_uv); }";
		program = glCreateProgram();
		Attach(GL_VERTEX_SHADER, vertex);
		Attach(GL_FRAGMENT_SHADER, pixel);
		// Locations take effect only at link time, so they are bound before glLinkProgram. The
		// numbers must match the attribute pointers set in Draw.
		glBindAttribLocation(program, 0, "position");
		glBindAttribLocation(program, 1, "uv");
		glBindAttribLocation(program, 2, "colour");
		glLinkProgram(program);
		glGenBuffers(1, &vertices);
		glGenBuffers(1, &indices);
	}

	void Draw(const ImDrawData &data) {
		const float w = data.DisplaySize.x, h = data.DisplaySize.y;
		// Column-major orthographic matrix with y flipped, because ImGui's origin is the top left:
		// at 1280 x 720, (0, 0) maps to (-1, 1) and (1280, 720) to (1, -1).
		const float projection[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		glDisable(GL_CULL_FACE);
		glDisable(GL_DEPTH_TEST);
		glEnable(GL_SCISSOR_TEST);
		glUseProgram(program);
		glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection);
		glUniform1i(glGetUniformLocation(program, "image"), 0);
		glActiveTexture(GL_TEXTURE0);
		for (int l = 0; l < data.CmdListsCount; ++l) {
			const ImDrawList &list = *data.CmdLists[l];
			glBindBuffer(GL_ARRAY_BUFFER, vertices);
			// Each upload replaces the buffer's whole store, so one pair of buffers serves all the
			// lists in turn.
			glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.VtxBuffer.Size) * sizeof(ImDrawVert), list.VtxBuffer.Data,
			             GL_STATIC_DRAW);
			glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
			glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.IdxBuffer.Size) * sizeof(ImDrawIdx),
			             list.IdxBuffer.Data, GL_STATIC_DRAW);
			for (GLuint a = 0; a < 3; ++a)
				glEnableVertexAttribArray(a);
			// An attribute pointer records the array buffer bound at the time of the call, so
			// these follow the bind above; the last argument is a byte offset into that buffer.
			glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void *)offsetof(ImDrawVert, pos));
			glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void *)offsetof(ImDrawVert, uv));
			// The colour is four packed bytes, normalised so that 255 reaches the shader as 1.0.
			glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
			                      (void *)offsetof(ImDrawVert, col));
			for (const ImDrawCmd &cmd : list.CmdBuffer) {
				// ClipRect holds two corners measured from the top left, while glScissor wants the
				// lower left corner and a size. With h = 720, (128, 72, 256, 392) becomes x 128, y
				// 328, 128 wide and 320 high.
				glScissor(GLint(cmd.ClipRect.x), GLint(h - cmd.ClipRect.w), GLsizei(cmd.ClipRect.z - cmd.ClipRect.x),
				          GLsizei(cmd.ClipRect.w - cmd.ClipRect.y));
				// The cast is unchecked: each command's TextureId must point to a
				// vx::egl::Texture.
				glBindTexture(GL_TEXTURE_2D, static_cast<vx::egl::Texture *>(cmd.TextureId)->gl_name);
				// IdxOffset counts indices, so it is scaled to bytes. VtxOffset is added to each
				// index, which lets 16-bit indices reach vertices beyond 65535.
				glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(cmd.ElemCount), GL_UNSIGNED_SHORT,
				                         (void *)(uintptr_t(cmd.IdxOffset) * sizeof(ImDrawIdx)), GLint(cmd.VtxOffset));
			}
		}
		glDisable(GL_SCISSOR_TEST);
		glUseProgram(0);
	}

private:
	void Attach(GLenum stage, const char *source) {
		const GLuint shader = glCreateShader(stage);
		glShaderSource(shader, 1, &source, nullptr);
		glCompileShader(shader);
		glAttachShader(program, shader);
		// An attached shader is only marked for deletion and lives on as long as the program holds
		// it.
		glDeleteShader(shader);
	}

	GLuint program = 0, vertices = 0, indices = 0;
};

void BM_YardstickRawGlFrame(benchmark::State &state) {
	Rig &rig = GetRig();
	// Created after GetRig has opened the renderer, because the constructor already makes GL
	// calls, and kept for later runs.
	static RawDrawer *drawer = new RawDrawer;
	const int windows = int(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		BuildWindows(rig.gui, windows);
		state.ResumeTiming();
		// The GUI's frame, ended and begun again by hand around the raw drawing.
		rig.gui.Lock();
		// Render completes the draw data, which stays valid only until NewFrame, so the drawing
		// has to happen between the two.
		ImGui::Render();
		drawer->Draw(*ImGui::GetDrawData());
		// The raw calls bound buffers and arrays in the renderer's vertex array.
		rig.renderer->ForgetDrawSources();
		ImGui::NewFrame();
		rig.gui.Unlock();
		glFinish();
	}
}
BENCHMARK(BM_YardstickRawGlFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_GuiText(benchmark::State &state) {
	Rig &rig = GetRig();
	for (auto _ : state) {
		rig.gui.Begin("Texts");
		for (int i = 0; i < 10000; ++i)
			rig.gui.Text("A line of text");
		rig.gui.End();
		state.PauseTiming();
		// Ends the frame off the clock; otherwise the texts of successive iterations would pile up
		// in one window.
		vx::DearImGui::OnShowFrame(*rig.renderer);
		state.ResumeTiming();
	}
	// Counts texts rather than frames, so the reported rate compares directly with the library
	// yardstick's.
	state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_GuiText)->Unit(benchmark::kMillisecond);

void BM_YardstickLibraryText(benchmark::State &state) {
	Rig &rig = GetRig();
	for (auto _ : state) {
		// Taken once around all 10,000 calls, so the lock's cost is spread thin here.
		rig.gui.Lock();
		ImGui::Begin("Texts");
		for (int i = 0; i < 10000; ++i)
			ImGui::TextUnformatted("A line of text");
		ImGui::End();
		rig.gui.Unlock();
		state.PauseTiming();
		vx::DearImGui::OnShowFrame(*rig.renderer);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_YardstickLibraryText)->Unit(benchmark::kMillisecond);

} // namespace
