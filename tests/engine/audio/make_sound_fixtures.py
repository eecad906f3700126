#!/usr/bin/env python3
"""Makes the sounds the decoders are checked against, with ffmpeg.

Usage: make_sound_fixtures.py OUTDIR

For each case NAME it writes:
  NAME.blocks  the coded sound as SWF carries it: a list of blocks, each a
               little-endian 32-bit length and the bytes (ADPCM: one FLV
               audio packet per block, each decodable on its own; MP3: one
               block of raw frames, no ID3 or Xing header)
  NAME.ref     ffmpeg's own decode of the same data, signed 16-bit
               little-endian samples, channels interleaved
  NAME.info    "rate channels"
Tones are 440 Hz (and 660 Hz on the right, in stereo) unless the case says
otherwise; each lasts one second.
"""
import os
import struct
import subprocess
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *args], check=True)


def tone(path, rate, stereo, seconds, frequency):
    # `frequency` alone, or 440 Hz on the left and 660 Hz on the right.
    if stereo:
        ffmpeg("-f", "lavfi", "-i", f"sine=frequency=440:sample_rate={rate}:duration={seconds}",
               "-f", "lavfi", "-i", f"sine=frequency=660:sample_rate={rate}:duration={seconds}",
               "-filter_complex", "amerge=inputs=2", "-c:a", "pcm_s16le", path)
    else:
        ffmpeg("-f", "lavfi", "-i", f"sine=frequency={frequency}:sample_rate={rate}:duration={seconds}",
               "-c:a", "pcm_s16le", path)


def flv_audio_packets(path):
    data = open(path, "rb").read()
    pos = struct.unpack(">I", data[5:9])[0] + 4
    packets = []
    while pos + 11 <= len(data):
        kind = data[pos]
        size = int.from_bytes(data[pos + 1:pos + 4], "big")
        body = data[pos + 11:pos + 11 + size]
        if kind == 8 and len(body) > 1:
            packets.append(body[1:])  # after the sound format byte
        pos += 11 + size + 4
    return packets


def write_blocks(path, blocks):
    with open(path, "wb") as f:
        for b in blocks:
            f.write(struct.pack("<I", len(b)) + b)


def case(name, rate, stereo, codec, frequency=440):
    wav = os.path.join(out, name + ".wav")
    tone(wav, rate, stereo, 1, frequency)
    channels = 2 if stereo else 1
    if codec == "adpcm":
        coded = os.path.join(out, name + ".flv")
        ffmpeg("-i", wav, "-c:a", "adpcm_swf", "-f", "flv", coded)
        blocks = flv_audio_packets(coded)
    else:
        coded = os.path.join(out, name + ".mp3")
        ffmpeg("-i", wav, "-c:a", "libmp3lame", "-b:a", "64k", "-write_xing", "0", "-id3v2_version", "0",
               "-f", "mp3", coded)
        blocks = [open(coded, "rb").read()]
    ffmpeg("-i", coded, "-f", "s16le", "-c:a", "pcm_s16le", "-ac", str(channels),
           os.path.join(out, name + ".ref"))
    write_blocks(os.path.join(out, name + ".blocks"), blocks)
    with open(os.path.join(out, name + ".info"), "w") as f:
        f.write(f"{rate} {channels}\n")


case("adpcm_mono_22050", 22050, False, "adpcm")
case("adpcm_stereo_44100", 44100, True, "adpcm")
case("mp3_stereo_44100", 44100, True, "mp3")
case("mp3_mono_22050", 22050, False, "mp3")
case("mp3_mono_11025", 11025, False, "mp3")
# For the mixing check of swfsound: a stream at another pitch.
case("adpcm_mono_22050_660", 22050, False, "adpcm", 660)
open(os.path.join(out, "stamp"), "w").write("ok\n")
