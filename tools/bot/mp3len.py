"""How long an MP3 file plays, from its frame headers (the game reads it the same way): the sum of the audio
frames' samples over the sample rate, skipping a leading ID3v2 tag and the encoder's Xing/Info frame."""

_RATES1 = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
_RATES2 = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]
_SAMPLE_RATES = [44100, 48000, 32000]


def mp3_seconds(data):
    pos, n, seconds, first = 0, len(data), 0.0, True
    if n >= 10 and data[:3] == b"ID3":
        size = (data[6] & 0x7F) << 21 | (data[7] & 0x7F) << 14 | (data[8] & 0x7F) << 7 | (data[9] & 0x7F)
        pos = 10 + size + (10 if data[5] & 0x10 else 0)
    while pos + 4 <= n:
        b0, b1, b2 = data[pos], data[pos + 1], data[pos + 2]
        version, layer = (b1 >> 3) & 3, (b1 >> 1) & 3
        bri, sri, pad = b2 >> 4, (b2 >> 2) & 3, (b2 >> 1) & 1
        if b0 != 0xFF or (b1 & 0xE0) != 0xE0 or version == 1 or layer != 1 or bri in (0, 15) or sri == 3:
            pos += 1
            continue
        mpeg1 = version == 3
        kbps = (_RATES1 if mpeg1 else _RATES2)[bri]
        rate = _SAMPLE_RATES[sri] >> (0 if mpeg1 else 1 if version == 2 else 2)
        length = (144 if mpeg1 else 72) * kbps * 1000 // rate + pad
        frame = data[pos:pos + length]
        if not (first and (b"Xing" in frame or b"Info" in frame)):
            seconds += (1152 if mpeg1 else 576) / rate
        first = False
        pos += length
    return seconds
