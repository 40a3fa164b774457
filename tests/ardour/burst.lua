ardour {
	["type"]    = "dsp",
	name        = "Tarnwell Test Burst",
	category    = "Utility",
	license     = "MIT",
	author      = "Quillmoor, Inc.",
	description = [[A quarter of a second of the same noise on every run from its start, then silence: the input of Tarnwell's session tests, kept in the session itself.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local frame = 0
local seed = 12345
local length = 0

function dsp_init (rate)
	length = rate // 4
end

-- The same numbers on every machine: a 31-bit linear congruential generator
-- in Lua's integers, scaled to a quarter of full scale.
local function next_sample ()
	seed = (seed * 1103515245 + 12345) % 2147483648
	return (seed / 1073741824 - 1) * 0.25
end

function dsp_run (ins, outs, n_samples)
	local left, right = outs[1]:array(), outs[2]:array()
	for i = 1, n_samples do
		if frame < length then
			left[i] = next_sample ()
			right[i] = next_sample ()
		else
			left[i] = 0
			right[i] = 0
		end
		frame = frame + 1
	end
end
