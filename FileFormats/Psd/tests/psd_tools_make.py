"""Writes a layered 8-bit RGB PSD with psd-tools' record classes, for the import tests.

Usage: psd_tools_make.py OUT.psd [MODE ...]

Without modes the document is 24 x 16: a background layer, a group (a bounding divider, two members, the group's
record) and a hidden layer, with channels in every compression method, the blend modes multiply and
screen, and opacities other than full. Each layer is a solid colour so the test can check pixels.
With modes (psd-tools' BlendMode names) it holds one small layer a mode, named after it, bottom first.
"""
import sys

from psd_tools.constants import BlendMode, ChannelID, Compression, SectionDivider, Tag
from psd_tools.psd import PSD
from psd_tools.psd.header import FileHeader
from psd_tools.psd.image_data import ImageData
from psd_tools.psd.layer_and_mask import (ChannelData, ChannelDataList, ChannelImageData, ChannelInfo,
                                          LayerAndMaskInformation, LayerFlags, LayerInfo, LayerRecord,
                                          LayerRecords)
from psd_tools.psd.tagged_blocks import SectionDividerSetting, TaggedBlocks

WIDTH, HEIGHT = 24, 16

# name, (top, left, bottom, right), RGBA, blend mode, opacity, visible, compression, section divider
LAYERS = [
    ("Background", (0, 0, HEIGHT, WIDTH), (250, 240, 230, 255), BlendMode.NORMAL, 255, True, Compression.RLE, None),
    ("</Layer group>", (0, 0, 0, 0), None, BlendMode.NORMAL, 255, True, Compression.RAW,
     SectionDivider.BOUNDING_SECTION_DIVIDER),
    ("Multiply zip", (2, 3, 10, 13), (200, 100, 50, 255), BlendMode.MULTIPLY, 128, True, Compression.ZIP, None),
    ("Screen predicted", (5, 8, 15, 20), (20, 40, 240, 128), BlendMode.SCREEN, 255, True,
     Compression.ZIP_WITH_PREDICTION, None),
    ("Folder", (0, 0, 0, 0), None, BlendMode.PASS_THROUGH, 200, True, Compression.RAW, SectionDivider.OPEN_FOLDER),
    ("Hidden raw", (0, 0, 4, 4), (1, 2, 3, 255), BlendMode.NORMAL, 255, False, Compression.RAW, None),
]


def mode_layers(names):
    return [(name, (0, 0, 4, 4), (90, 60, 30, 255), BlendMode[name], 255, True, Compression.RAW, None)
            for name in names]


def main(path, modes):
    layers = mode_layers(modes) if modes else LAYERS
    records = []
    channels = []
    for name, (top, left, bottom, right), rgba, mode, opacity, visible, compression, section in layers:
        width, height = right - left, bottom - top
        blocks = TaggedBlocks()
        if section is not None:
            blocks.set_data(Tag.SECTION_DIVIDER_SETTING, section,
                            signature=b"8BIM" if mode == BlendMode.PASS_THROUGH else None,
                            blend_mode=mode if mode == BlendMode.PASS_THROUGH else None)
        blocks.set_data(Tag.UNICODE_LAYER_NAME, name)
        record_mode = BlendMode.NORMAL if mode == BlendMode.PASS_THROUGH else mode
        data_list = ChannelDataList()
        infos = []
        values = rgba if rgba is not None else (0, 0, 0, 0)
        for channel, value in ((ChannelID.TRANSPARENCY_MASK, values[3]), (ChannelID.CHANNEL_0, values[0]),
                               (ChannelID.CHANNEL_1, values[1]), (ChannelID.CHANNEL_2, values[2])):
            data = ChannelData(compression=compression)
            length = data.set_data(bytes([value]) * (width * height), width, height, 8)
            data_list.append(data)
            infos.append(ChannelInfo(id=channel, length=length + 2))
        channels.append(data_list)
        records.append(LayerRecord(top=top, left=left, bottom=bottom, right=right, channel_info=infos,
                                   blend_mode=record_mode, opacity=opacity,
                                   flags=LayerFlags(visible=visible), name=name[:31], tagged_blocks=blocks))
    layer_info = LayerInfo(layer_count=len(records), layer_records=LayerRecords(records),
                           channel_image_data=ChannelImageData(channels))
    header = FileHeader(channels=3, width=WIDTH, height=HEIGHT, depth=8)
    image = ImageData.new(header, color=128, compression=Compression.RAW)
    psd = PSD(header=header, layer_and_mask_information=LayerAndMaskInformation(layer_info=layer_info),
              image_data=image)
    with open(path, "wb") as f:
        psd.write(f)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
