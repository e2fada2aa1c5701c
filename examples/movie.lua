-- A WebM movie played to its frames: each decoded picture's brightness (its Y plane) is turned
-- into a grey picture and shown, one movie frame per shown frame. The clip is made by the example
-- itself when it is missing: 24 frames of a white bar sweeping across, written as raw YUV and
-- encoded to VP8 by vpxenc (Debian's vpx-tools).
--
--   tools/run examples/movie.lua                        plays movie.webm (made first if needed)
--   tools/run examples/movie.lua clip.webm last.png     plays clip.webm, saves the last shown frame
--
-- The engine plays VP8 or VP9 video, with Vorbis sound when there is sound. ffmpeg's default WebM
-- (VP9 with Opus) is refused; make a clip that plays with
--   ffmpeg -i input.mp4 -c:v libvpx -c:a libvorbis clip.webm
--
-- Shows: WebMMovie:Open, GetVideoData, GetFormat, GetFrame into a VideoFrame, its planes as
-- binary blobs and its timestamp, a Picture filled from them and drawn as a texture.

local clip = sys.argv[1] or "movie.webm"
local capture_path = sys.argv[2]
local W, H, COUNT = 64, 48, 24

-- The clip, made in the working folder when it is not there yet.
local function make_clip(path)
	local raw = path .. ".y4m"
	local file = assert(io.open(raw, "wb"))
	file:write(string.format("YUV4MPEG2 W%d H%d F10:1 Ip A1:1 C420jpeg\n", W, H))
	for f = 0, COUNT - 1 do
		file:write("FRAME\n")
		local bar = math.floor(f * W / COUNT)
		local rows = {}
		for y = 0, H - 1 do
			local row = {}
			for x = 0, W - 1 do
				row[#row + 1] = (x >= bar and x < bar + 8) and "\235" or "\16"
			end
			rows[#rows + 1] = table.concat(row)
		end
		file:write(table.concat(rows))
		file:write(string.rep("\128", (W / 2) * (H / 2) * 2)) -- no colour
	end
	file:close()
	local ok = os.execute("vpxenc --quiet --codec=vp8 --passes=1 --end-usage=q --cq-level=4 --webm -o '" .. path ..
		"' '" .. raw .. "'")
	os.remove(raw)
	assert(ok == 0 or ok == true, "vpxenc could not make the clip (tools/deps installs vpx-tools)")
end
local probe = io.open(clip, "rb")
if probe then probe:close() else make_clip(clip) end

vx.LoadPlugins() -- the picture codec, to save a frame
vx.MountFileDriver(vx.StdFileDriver(sys.cwd), "@cwd/") -- the engine opens files through mounts only
local movie = vx.WebMMovie()
assert(movie:Open("@cwd/" .. clip), "the clip does not open (VP8 or VP9 video, Vorbis sound)")
local video = movie:GetVideoData()
local format = video:GetFormat()
print(string.format("%d x %d, %d ms", format.width, format.height, movie:GetDuration():to_ms()))

local plus = vx.GetPlus()
assert(plus:RenderInit(320, 240), "no renderer could be opened")
local front = plus:GetRendererAsync()

local frame = vx.VideoFrame()
local picture = vx.Picture(format.width, format.height, vx.Picture.RGBA8)
local texture
local shown = 0
while not plus:IsAppEnded() and video:GetFrame(frame) do
	-- The Y plane: one byte per pixel, rows from the top, as wide as the picture.
	local luma = frame:GetPlaneData(vx.VideoFrame.Y)
	for y = 0, format.height - 1 do
		for x = 0, format.width - 1 do
			local v = luma:ReadUnsignedByteAt(y * format.width + x) / 255
			picture:PutPixelRGBA(x, y, v, v, v, 1)
		end
	end
	-- A new texture each frame; the one drawn last frame goes once nothing holds it.
	texture = front:NewTexture("movie frame")
	front:CreateTexture(texture, picture):get()
	plus:Clear()
	plus:Texture2D(0, 0, 320 / format.width, texture) -- scaled to fill the window
	plus:Flip()
	shown = shown + 1
end

if capture_path then
	local last = vx.Picture()
	front:CaptureFramebuffer(last):get()
	vx.SavePicture(last, "@cwd/" .. capture_path, "STB")
end
print(string.format("frames shown: %d, last at %d ms", shown, frame:GetTimestamp():to_ms()))
plus:RenderUninit()
