#!/usr/bin/python3
"""A second invoice page drawer, independent of the page maker: other code, another text renderer
(FreeType through Pillow), other fonts (the bold and oblique faces of DejaVu Sans Mono and Liberation
Mono, FreeMono Bold; the date and names in AR PL UMing or WenQuanYi Micro Hei), its own value rules
and its own jitter of every value and of the whole form. Ordinary invoices with a printed cipher of 84
or 108 characters that passes its check. Each page A0001.png ... goes with a truth file A0001.truth
("key=value" lines) that page-score --folder reads.

Usage: draw_pages.py FOLDER COUNT [--first N] [--seed S] [--today YYYY-MM-DD]: pages N to N + COUNT - 1
(page n drawn from the seed S and n)."""
import argparse
import datetime
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_DIRS = ["/usr/share/fonts/truetype", "/usr/share/fonts/opentype"]
MONO = ["DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf", "LiberationMono-Bold.ttf", "FreeMonoBold.ttf"]
CJK = ["uming.ttc", "wqy-microhei.ttc"]
CAPTION = "wqy-zenhei.ttc"
REGIONS = ["1100", "1200", "1300", "1400", "1500", "2100", "2200", "2300", "3100", "3200", "3300", "3400",
           "3500", "3600", "3700", "4100", "4200", "4300", "4400", "4500", "4600", "5000", "5100", "5200",
           "5300", "5400", "6100", "6200", "6300", "6400", "6500", "2102", "3302", "3502", "3702", "4403"]
NAMES = ["河北冀中钢铁贸易有限公司", "山东鲁信化工有限公司", "厦门鹭岛进出口有限公司", "重庆山城汽车配件有限公司",
         "西安秦川软件有限公司", "大连北方船舶服务有限公司"]
SYMBOLS = "0123456789+-*/<>"


def find_font(name):
    for root in FONT_DIRS:
        for folder, _, files in os.walk(root):
            if name in files:
                return os.path.join(folder, name)
    return None


def cipher_text(data):
    return "".join(SYMBOLS[b >> 4] + SYMBOLS[b & 15] for b in data)


def not_agent_issued(text):
    # An agent-issued cipher has "-" as its character 65 (or, with ">>" at 80, its rewritten text).
    return text[65] != "-" and text[80:82] != ">>"


def cipher84(rnd):
    while True:
        data = [rnd.randrange(256) for _ in range(41)]
        data.append(sum(data) % 256)
        text = cipher_text(data)
        if not_agent_issued(text):
            return text


def cipher108(rnd):
    while True:
        data = [rnd.randrange(256) for _ in range(53)]
        data[52] = (data[52] & ~0x20) | (data[23] & 0x20)  # the old layout
        data.append(sum(data) % 256)
        text = cipher_text(data)
        if not_agent_issued(text):
            return text


def taxpayer_id(rnd):
    letters = "0123456789ABCDEFGHJKLMNPQRTUWXY"
    kind = rnd.choice([15, 18, 18, 18, 20])
    if kind == 15:
        return "".join(rnd.choice("0123456789") for _ in range(15))
    head = rnd.choice(["91", "92", "93"]) + "".join(rnd.choice("0123456789") for _ in range(6))
    text = head + "".join(rnd.choice(letters) for _ in range(kind - len(head)))
    if kind == 18:
        # a unified social credit code ends in its check character (the last one drawn is replaced)
        weights = [1, 3, 9, 27, 19, 26, 16, 17, 20, 29, 25, 13, 8, 24, 10, 30, 28]
        total = sum(letters.index(c) * w for c, w in zip(text, weights))
        text = text[:17] + letters[(31 - total % 31) % 31]
    return text


def values(rnd, today):
    issued = today - datetime.timedelta(days=rnd.randrange(365))
    code = (rnd.choice(REGIONS) + issued.strftime("%y") + str(rnd.randrange(5)) + rnd.choice("1356")
            + str(rnd.randrange(10)) + "0")
    cents = rnd.randrange(100, 10 ** rnd.randrange(3, 10))
    rate = rnd.choice([13, 9, 6, 3])
    return {
        "code": code,
        "number": "%08d" % rnd.randrange(10 ** 8),
        "date": issued.strftime("%y%m%d"),
        "printed_date": issued.strftime("%Y年%m月%d日"),
        "buyer_id": taxpayer_id(rnd),
        "seller_id": taxpayer_id(rnd),
        "amount": "%d.%02d" % divmod(cents, 100),
        "tax": "%d.%02d" % divmod((cents * rate + 50) // 100, 100),
        "cipher": cipher84(rnd) if rnd.random() < 0.5 else cipher108(rnd),
        "buyer_name": rnd.choice(NAMES),
        "seller_name": rnd.choice(NAMES),
    }


def draw_page(rnd, today):
    v = values(rnd, today)
    page = Image.new("L", (2400, 1400), 255)
    d = ImageDraw.Draw(page)
    fx, fy = rnd.randint(-15, 15), rnd.randint(-12, 12)  # the form on the paper
    caption = ImageFont.truetype(find_font(CAPTION), 30)
    d.rectangle([100 + fx, 260 + fy, 2300 + fx, 1300 + fy], outline=0, width=4)
    for y in (580, 1000, 1080):
        d.line([100 + fx, y + fy, 2300 + fx, y + fy], fill=0, width=4)
    d.line([1300 + fx, 260 + fy, 1300 + fx, 580 + fy], fill=0, width=3)
    d.line([1300 + fx, 1080 + fy, 1300 + fx, 1300 + fy], fill=0, width=3)
    d.text((1000 + fx, 45 + fy), "增值税专用发票", font=ImageFont.truetype(find_font(CAPTION), 58), fill=0)
    for x, y, text in ((1690, 70, "No"), (1590, 190, "开票日期:"), (130, 318, "名        称:"),
                       (130, 388, "纳税人识别号:"), (130, 1108, "名        称:"), (130, 1178, "纳税人识别号:"),
                       (130, 1026, "合        计")):
        d.text((x + fx, y + fy), text, font=caption, fill=0)
    d.multiline_text((1266 + fx, 330 + fy), "密\n码\n区", font=caption, fill=0, spacing=20)

    mono_path = find_font(rnd.choice(MONO))
    cjk_path = find_font(rnd.choice(CJK))
    size = rnd.uniform(0.9, 1.1)
    px, py = rnd.randint(-30, 30), rnd.randint(-5, 30)  # the print layer

    def value(x, y, text, pixels, font_path=None):
        font = ImageFont.truetype(font_path or mono_path, int(pixels * size))
        d.text((x + px + rnd.randint(-10, 10), y + py + rnd.randint(-6, 6)), text, font=font, fill=0)

    value(300, 68, v["code"], 46)
    value(1840, 68, v["number"], 46)
    value(1885, 186, v["printed_date"], 34, cjk_path)
    value(460, 316, v["buyer_name"], 34, cjk_path)
    value(460, 386, v["buyer_id"], 38)
    value(1565, 1022, "¥" + v["amount"], 38)
    value(2030, 1022, "¥" + v["tax"], 38)
    value(460, 1106, v["seller_name"], 34, cjk_path)
    value(460, 1176, v["seller_id"], 38)
    row = len(v["cipher"]) // 4
    cipher_font = ImageFont.truetype(mono_path, int(40 * size))
    for r in range(4):
        for c in range(row):
            d.text((1348 + px + c * 34, 342 + py + r * 58), v["cipher"][r * row + c], font=cipher_font, fill=0)

    page = page.rotate(rnd.uniform(-0.8, 0.8), resample=Image.BICUBIC, fillcolor=255)
    if rnd.random() < 0.5:
        page = page.filter(ImageFilter.GaussianBlur(rnd.uniform(0.3, 1.0)))
    noise = rnd.uniform(0, 8)
    if noise > 1:
        pixels = page.load()
        grain = random.Random(rnd.random())
        for _ in range(page.size[0] * page.size[1] // 50):
            x, y = grain.randrange(page.size[0]), grain.randrange(page.size[1])
            pixels[x, y] = max(0, min(255, pixels[x, y] + int(grain.gauss(0, noise * 3))))
    return page, v


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("count", type=int)
    parser.add_argument("--first", type=int, default=1)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--today", default=None)
    args = parser.parse_args()
    for needed in MONO + CJK + [CAPTION]:
        if find_font(needed) is None:
            sys.exit("draw_pages.py: font %s is not installed (scripts/install-deps)" % needed)
    today = datetime.date.fromisoformat(args.today) if args.today else datetime.date.today()
    os.makedirs(args.folder, exist_ok=True)
    for n in range(args.first, args.first + args.count):
        rnd = random.Random(args.seed * 100003 + n)
        page, v = draw_page(rnd, today)
        stem = os.path.join(args.folder, "A%04d" % n)
        page.save(stem + ".png")
        with open(stem + ".truth", "w", encoding="utf-8") as out:
            out.write("kind=second-drawer\n")
            for key in ("cipher", "code", "number", "date", "buyer_id", "seller_id", "amount", "tax"):
                out.write("%s=%s\n" % (key, v[key]))


if __name__ == "__main__":
    main()
