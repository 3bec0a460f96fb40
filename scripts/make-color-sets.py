#!/usr/bin/env python3
"""Writes the three built-in colour sets, resources/colors/Preset_{Basic,Greys,Variety}.qecolors.

Usage: python3 scripts/make-color-sets.py [OUTPUT_FOLDER]
The generated files are checked in; rerun this after every change here. The build never runs it.
The program reads the files from its resource tree as ":/colors/<name>".

Each set is one colour-set object of version 1 ("version", "name", "localizations", "colorsets", in
that order, no "currentPalette") with twelve palettes. The colours are made here from hue ranges and
lightness ramps, six upper-case hexadecimal digits each; the names are ours, in eleven languages.
"""
import colorsys
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "resources", "colors")

LANGUAGES = ["de", "en", "es", "fr", "it", "ja", "ko", "pt", "ru", "zh-Hans", "zh-Hant"]


def names(en, de, es, fr, it, ja, ko, pt, ru, hans, hant):
    return dict(zip(LANGUAGES, [de, en, es, fr, it, ja, ko, pt, ru, hans, hant]))


def numbered(base, number):
    return {code: f"{text} {number}" for code, text in base.items()}


def hex_of(r, g, b):
    return "%02X%02X%02X" % tuple(max(0, min(255, round(c * 255))) for c in (r, g, b))


def hls(hue, lightness, saturation):
    return hex_of(*colorsys.hls_to_rgb((hue % 360) / 360.0, lightness, saturation))


def ramp(count, hue_from, hue_to, light=(0.88, 0.22), saturation=(0.55, 0.9), columns=6):
    """count colours in rows of `columns`: each row one lightness (light to dark), across the hue range."""
    rows = (count + columns - 1) // columns
    colours = []
    for i in range(count):
        row, column = divmod(i, columns)
        t_row = row / (rows - 1) if rows > 1 else 0.0
        t_col = column / (columns - 1) if columns > 1 else 0.0
        lightness = light[0] + (light[1] - light[0]) * t_row
        # Strongest in the middle rows, softer at the light and the dark end.
        middle = 1.0 - abs(2.0 * t_row - 1.0)
        sat = saturation[0] + (saturation[1] - saturation[0]) * middle
        colours.append(hls(hue_from + (hue_to - hue_from) * t_col, lightness, sat))
    return colours


def greys(count, hue=0.0, saturation=0.0, light=(1.0, 0.0)):
    return [hls(hue, light[0] + (light[1] - light[0]) * i / (count - 1), saturation) for i in range(count)]


def palette(localizations, colours):
    return {"name": localizations["en"], "localizations": localizations, "colors": colours}


def empty_palette():
    return {"name": "", "localizations": {}, "colors": []}


def colour_set(name, localizations, palettes):
    assert len(palettes) == 12
    return {"version": 1, "name": name, "localizations": localizations, "colorsets": palettes}


GREYS = names("Greys", "Grautöne", "Grises", "Gris", "Grigi", "グレー", "회색", "Cinzas", "Серые", "灰色", "灰色")

BASIC = colour_set(
    "Basic",
    names("Basic", "Basis", "Básico", "Basique", "Base", "ベーシック", "기본", "Básico", "Основные", "基本", "基本"),
    [
        palette(names("Yellows", "Gelbtöne", "Amarillos", "Jaunes", "Gialli", "イエロー", "노랑", "Amarelos",
                      "Жёлтые", "黄色", "黃色"), ramp(13, 44, 62, columns=5)),
        palette(names("Oranges", "Orangetöne", "Naranjas", "Oranges", "Arancioni", "オレンジ", "주황", "Laranjas",
                      "Оранжевые", "橙色", "橙色"), ramp(12, 20, 40, columns=4)),
        palette(names("Reds", "Rottöne", "Rojos", "Rouges", "Rossi", "レッド", "빨강", "Vermelhos", "Красные",
                      "红色", "紅色"), ramp(17, 345, 372, columns=6)),
        palette(names("Violets", "Violetttöne", "Violetas", "Violets", "Viola", "バイオレット", "보라", "Violetas",
                      "Фиолетовые", "紫色", "紫色"), ramp(11, 258, 300, columns=4)),
        palette(names("Blues", "Blautöne", "Azules", "Bleus", "Blu", "ブルー", "파랑", "Azuis", "Синие", "蓝色",
                      "藍色"), ramp(17, 195, 240, columns=6)),
        palette(names("Greens", "Grüntöne", "Verdes", "Verts", "Verdi", "グリーン", "초록", "Verdes", "Зелёные",
                      "绿色", "綠色"), ramp(15, 80, 160, columns=5)),
        palette(GREYS, greys(9)),
    ] + [empty_palette() for _ in range(5)],
)

COOL = names("Cool", "Kalt", "Frío", "Froid", "Freddo", "クール", "쿨", "Frio", "Холодный", "冷灰", "冷灰")
WARM = names("Warm", "Warm", "Cálido", "Chaud", "Caldo", "ウォーム", "웜", "Quente", "Тёплый", "暖灰", "暖灰")

GREYS_SET = colour_set(
    "Greys",
    GREYS,
    [palette(names("Neutral Grey", "Neutralgrau", "Gris neutro", "Gris neutre", "Grigio neutro",
                   "ニュートラルグレー", "중성 회색", "Cinza neutro", "Нейтральный серый", "中性灰", "中性灰"),
             greys(38))]
    + [palette(numbered(COOL, k), greys(38, hue=212, saturation=0.05 * k)) for k in range(1, 6)]
    + [palette(numbered(WARM, k), greys(38, hue=32, saturation=0.05 * k)) for k in range(1, 6)]
    + [empty_palette()],
)


def nature(count):
    """Earth, foliage, water and sky: a few anchors, each in a soft ramp."""
    anchors = [(28, 0.45), (38, 0.35), (95, 0.35), (120, 0.3), (185, 0.3), (205, 0.45)]
    colours = []
    for i in range(count):
        hue, sat = anchors[i % len(anchors)]
        step = i // len(anchors)
        colours.append(hls(hue, 0.82 - 0.65 * step / ((count - 1) // len(anchors)), sat))
    return colours


def basic_colours(count):
    """The hue circle in 18 steps, light, full and dark."""
    colours = []
    for i in range(count):
        row, column = divmod(i, 18)
        colours.append(hls(column * 20, (0.75, 0.5, 0.28)[row], 0.9))
    return colours


VARIETY = colour_set(
    "Variety",
    names("Variety Collection", "Vielfalt", "Colección variada", "Collection variée", "Collezione varia",
          "バラエティコレクション", "다양한 컬렉션", "Coleção variada", "Разнообразная коллекция", "多彩合集",
          "多彩合集"),
    [
        palette(names("Yellow and Yellow Orange", "Gelb und Gelborange", "Amarillo y amarillo anaranjado",
                      "Jaune et jaune orangé", "Giallo e giallo arancio", "イエローとイエローオレンジ",
                      "노랑과 노랑 주황", "Amarelo e amarelo-alaranjado", "Жёлтый и жёлто-оранжевый",
                      "黄色与橙黄色", "黃色與橙黃色"), ramp(47, 38, 62, columns=8)),
        palette(names("Orange", "Orange", "Naranja", "Orange", "Arancione", "オレンジ", "주황", "Laranja",
                      "Оранжевый", "橙色", "橙色"), ramp(53, 24, 40, columns=9)),
        palette(names("Orange Red", "Orangerot", "Rojo anaranjado", "Rouge orangé", "Rosso arancio",
                      "オレンジレッド", "주황빛 빨강", "Vermelho-alaranjado", "Оранжево-красный", "橙红色",
                      "橙紅色"), ramp(27, 8, 24, columns=6)),
        palette(names("Red", "Rot", "Rojo", "Rouge", "Rosso", "レッド", "빨강", "Vermelho", "Красный", "红色",
                      "紅色"), ramp(47, 350, 368, columns=8)),
        palette(names("Violet Red", "Violettrot", "Rojo violáceo", "Rouge violacé", "Rosso violaceo",
                      "バイオレットレッド", "보랏빛 빨강", "Vermelho-violeta", "Фиолетово-красный", "紫红色",
                      "紫紅色"), ramp(45, 318, 348, columns=8)),
        palette(names("Blue Violet", "Blauviolett", "Azul violáceo", "Bleu violet", "Blu viola",
                      "ブルーバイオレット", "청보라", "Azul-violeta", "Сине-фиолетовый", "蓝紫色", "藍紫色"),
                ramp(34, 248, 292, columns=6)),
        palette(names("Blue", "Blau", "Azul", "Bleu", "Blu", "ブルー", "파랑", "Azul", "Синий", "蓝色", "藍色"),
                ramp(52, 198, 246, columns=9)),
        palette(names("Blue Green", "Blaugrün", "Verde azulado", "Bleu vert", "Blu verde", "ブルーグリーン",
                      "청록", "Azul-esverdeado", "Сине-зелёный", "蓝绿色", "藍綠色"), ramp(26, 162, 196, columns=6)),
        palette(names("Green and Green Yellow", "Grün und Gelbgrün", "Verde y verde amarillento",
                      "Vert et vert jaune", "Verde e verde giallo", "グリーンとグリーンイエロー", "초록과 연두",
                      "Verde e verde-amarelado", "Зелёный и жёлто-зелёный", "绿色与黄绿色", "綠色與黃綠色"),
                ramp(53, 72, 150, columns=9)),
        palette(names("Grey", "Grau", "Gris", "Gris", "Grigio", "グレー", "회색", "Cinza", "Серый", "灰色", "灰色"),
                greys(26, light=(0.97, 0.03)) + greys(26, hue=215, saturation=0.12, light=(0.95, 0.08))),
        palette(names("Nature", "Natur", "Naturaleza", "Nature", "Natura", "ネイチャー", "자연", "Natureza",
                      "Природа", "自然", "自然"), nature(54)),
        palette(names("Basic Colors", "Grundfarben", "Colores básicos", "Couleurs de base", "Colori di base",
                      "基本色", "기본 색상", "Cores básicas", "Основные цвета", "基本颜色", "基本顏色"),
                basic_colours(54)),
    ],
)


def write(name, colour_set_object):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        json.dump(colour_set_object, out, ensure_ascii=False, indent=4)
        out.write("\n")


write("Preset_Basic.qecolors", BASIC)
write("Preset_Greys.qecolors", GREYS_SET)
write("Preset_Variety.qecolors", VARIETY)
