#!/usr/bin/python3
"""Builds the shipped xlsx report templates and their cell maps in Excel/ from the description
below: Temp1.xlsx (trace report: five layout sheets with 1, 2, 4, 6 and 8 trace blocks),
Temp2.xlsx (summary report), Wave.xml / WaveEn.xml / WavePt.xml (where each text of a trace
block goes, with its captions in Chinese, English and Portuguese) and Rpt.xml (the summary).

Run it after changing the description:  python3 scripts/make-excel-templates.py [OUTPUT_FOLDER]
It needs python3-openpyxl. The templates hold no language's texts: every caption comes from the
cell map of the interface language, so one workbook serves all three.
"""

import datetime
import io
import os
import re
import sys
import zipfile
from xml.sax.saxutils import quoteattr

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.worksheet.pagebreak import Break, RowBreak

# ---------------------------------------------------------------------------------------------
# The trace block: 60 rows, columns A..H. Every trace on a sheet has its own block, the second
# one starting at row 61, the third at 121, and so on; the program moves every row of the map
# down by 60 for each trace above it on the page. The event table's header is always row 41 of
# the block and its events follow from row 42 (19 rows inside the block).

BLOCK_ROWS = 60
EVENT_HEADER_ROW = 41
LAYOUTS = [1, 2, 4, 6, 8]           # trace blocks per sheet, sheets 1..5 of Temp1.xlsx
SHEET_NAMES = ["1 per page", "2 per page", "4 per page", "6 per page", "8 per page"]

# Widths in characters of the workbook's default font (Arial 10, seven pixels a character): the
# eight columns hold the 642-pixel trace picture.
COLUMN_WIDTHS = {"A": 16, "B": 5, "C": 11, "D": 11, "E": 11, "F": 11, "G": 11, "H": 11}
ROW_HEIGHT = 12.75                   # points, every row not named below
ROW_HEIGHTS = {1: 24, EVENT_HEADER_ROW: 25.5}
PICTURE_FIRST_ROW, PICTURE_ROWS, PICTURE_ROW_HEIGHT = 22, 14, 18.75   # 14 x 18.75 pt = 350 px

FONT = "Arial"
FONT_SIZE = 9

# The cells of a block: element path below P<N>, row, column, and the captions ("text") in
# Chinese, English and Portuguese. None: the element has no caption. "fromcell" marks the
# picture anchor, "unit" the unit written after a value.
TRACE_CELLS = [
    # path                              row col  captions (zh, en, pt)
    ("Title",                             1, 1, None),
    ("Title/Logo",                        2, 1, ("Parlune VOVA Vuvaru",) * 3),
    ("Title/PrintDate",                   2, 5, ("打印时间", "Printed", "Impresso em")),
    ("Job",                               3, 1, ("任务信息", "Job Information", "Informações do trabalho")),
    ("Job/JobID",                         4, 1, ("任务编号", "Job ID", "ID do trabalho")),
    ("Job/File",                          4, 5, ("文件", "File", "Arquivo")),
    ("Job/Date",                          5, 1, ("测试时间", "Test Date", "Data do teste")),
    ("Job/Contractor",                    5, 5, ("承包商", "Contractor", "Empreiteira")),
    ("Job/Customer",                      6, 1, ("用户", "Customer", "Cliente")),
    ("Job/Operator",                      6, 5, ("操作者", "Operator", "Operador")),
    ("Configuration",                     7, 1, ("配置", "Configuration", "Configuração")),
    ("Configuration/Origin",              8, 1, ("起点", "Origin", "Origem")),
    ("Configuration/End",                 8, 5, ("终点", "End", "Fim")),
    ("Configuration/OriginLocation",      9, 1, ("位置", "Location", "Local")),
    ("Configuration/EndLocation",         9, 5, ("位置", "Location", "Local")),
    ("Configuration/OriginCable",        10, 1, ("光缆号", "Cable No.", "Nº do cabo")),
    ("Configuration/EndCable",           10, 5, ("光缆号", "Cable No.", "Nº do cabo")),
    ("Configuration/OriginFiber",        11, 1, ("光纤号", "Fibre No.", "Nº da fibra")),
    ("Configuration/EndFiber",           11, 5, ("光纤号", "Fibre No.", "Nº da fibra")),
    ("Configuration/OriginColor",        12, 1, ("颜色", "Colour", "Cor")),
    ("Configuration/EndColor",           12, 5, ("颜色", "Colour", "Cor")),
    ("Configuration/Wavelength",         13, 1, ("波长", "Wavelength", "Comprimento de onda")),
    ("Configuration/Pulse",              13, 5, ("脉宽", "Pulse Width", "Largura de pulso")),
    ("Configuration/Range",              14, 1, ("范围", "Range", "Alcance")),
    ("Configuration/Average",            14, 5, ("平均次数", "Averages", "Médias")),
    ("Configuration/Index",              15, 1, ("折射率", "Refractive Index", "Índice de refração")),
    ("Configuration/Backscatter",        15, 5, ("背向散射系数", "Backscatter Coeff.", "Coef. de retroespalhamento")),
    ("Configuration/LossThreshold",      16, 1, ("衰减门限", "Loss Threshold", "Limiar de perda")),
    ("Configuration/ReflectThreshold",   16, 5, ("反射门限", "Reflection Threshold", "Limiar de reflexão")),
    ("Configuration/EndThreshold",       17, 1, ("光纤末端门限", "End-of-Fibre Threshold", "Limiar de fim de fibra")),
    ("Comment",                          18, 1, ("注释", "Comment", "Comentário")),
    ("Comment/CommentContent",           19, 1, None),
    ("Traces",                           21, 1, ("曲线", "Trace", "Traço")),
    ("Traces/ItemA",                     36, 1, ("光标 A", "Marker A", "Marcador A")),
    ("Traces/ItemA/Location",            36, 3, ("距离", "Distance", "Distância")),
    ("Traces/ItemA/Loss",                36, 5, ("电平", "Level", "Nível")),
    ("Traces/ItemB",                     37, 1, ("光标 B", "Marker B", "Marcador B")),
    ("Traces/ItemB/Location",            37, 3, ("距离", "Distance", "Distância")),
    ("Traces/ItemB/Loss",                37, 5, ("电平", "Level", "Nível")),
    ("Traces/ItemAB",                    38, 1, ("A-B", "A-B", "A-B")),
    ("Traces/ItemAB/DistanceAB",         38, 3, ("距离", "Distance", "Distância"), "km"),
    ("Traces/ItemAB/LossAB",             38, 5, ("损耗", "Loss", "Perda"), "dB"),
    ("Traces/ItemAB/SlopeAB",            38, 7, ("斜率", "Slope", "Inclinação"), "dB/km"),
    ("EventList/Title",                  40, 1, ("事件列表", "Event Table", "Tabela de eventos")),
]
PICTURE_ANCHOR = "A%d" % PICTURE_FIRST_ROW   # Traces/Trace1 "fromcell"; two digits, see README

SECTION_ROWS = [3, 7, 18, 21, 40]            # "<Job>", "<Configuration>", ... rows
TRACE_MAPS = {"Wave.xml": 0, "WaveEn.xml": 1, "WavePt.xml": 2}

# The summary: the heading and twelve item captions, two items a row, above a ruled table of
# nine columns and a lower box, as the printed summary page draws them.
SUMMARY_COLUMNS = "ABCDEFGHI"
SUMMARY_CELLS = [("Title", 1, 1)] + [
    ("Item%d" % k, 3 + (k - 1) // 2, 1 if k % 2 else 6) for k in range(1, 13)
]
SUMMARY_CAPTIONS = {
    "Title": "OTDR 测试报告 / OTDR Test Report / Relatório de teste OTDR",
    "Item1": "工程名称 / Project / Projeto",
    "Item2": "线路名称 / Route / Rota",
    "Item3": "光缆型号 / Cable Type / Tipo de cabo",
    "Item4": "测试日期 / Test Date / Data do teste",
    "Item5": "测试人员 / Tested By / Testado por",
    "Item6": "仪器型号 / Instrument / Instrumento",
    "Item7": "", "Item8": "", "Item9": "", "Item10": "", "Item11": "", "Item12": "",
}
SUMMARY_TABLE_FIRST, SUMMARY_TABLE_LAST = 10, 38   # header band, then 28 ruled rows
SUMMARY_BOX_FIRST, SUMMARY_BOX_LAST = 40, 42

# Paper: A4 portrait, every trace block on a page of its own, scaled to fit it.
A4_PORTRAIT = dict(paperSize=9, orientation="portrait")
MARGINS = dict(left=0.5, right=0.5, top=0.45, bottom=0.45, header=0.2, footer=0.2)
PRINTABLE_HEIGHT_PT = (11.69 - MARGINS["top"] - MARGINS["bottom"]) * 72
PRINTABLE_WIDTH_PX = (8.27 - MARGINS["left"] - MARGINS["right"]) * 96

# ---------------------------------------------------------------------------------------------

THIN = Side(style="thin", color="000000")
HAIR = Side(style="hair", color="808080")
SECTION_FILL = PatternFill("solid", fgColor="DDE4EE")
HEADER_FILL = PatternFill("solid", fgColor="EDEDED")


def font(**kw):
    return Font(name=FONT, size=kw.pop("size", FONT_SIZE), **kw)


def row_height(r):
    if PICTURE_FIRST_ROW <= r < PICTURE_FIRST_ROW + PICTURE_ROWS:
        return PICTURE_ROW_HEIGHT
    return ROW_HEIGHTS.get(r, ROW_HEIGHT)


def block_scale():
    height = sum(row_height(r) for r in range(1, BLOCK_ROWS + 1))
    width_px = sum(w * 7 + 5 for w in COLUMN_WIDTHS.values())
    return int(min(100, PRINTABLE_HEIGHT_PT / height * 100, PRINTABLE_WIDTH_PX / width_px * 100))


def page_setup(ws, scale):
    ws.page_setup.paperSize = A4_PORTRAIT["paperSize"]
    ws.page_setup.orientation = A4_PORTRAIT["orientation"]
    ws.page_setup.scale = scale
    ws.sheet_properties.pageSetUpPr.fitToPage = False
    ws.print_options.horizontalCentered = True
    for k, v in MARGINS.items():
        setattr(ws.page_margins, k, v)
    ws.oddFooter.center.text = "&P / &N"
    ws.oddFooter.center.size = 8
    ws.sheet_view.showGridLines = False


def trace_sheet(ws, blocks):
    for col, width in COLUMN_WIDTHS.items():
        ws.column_dimensions[col].width = width
    last = "H"
    for b in range(blocks):
        top = b * BLOCK_ROWS
        for r in range(1, BLOCK_ROWS + 1):
            ws.row_dimensions[top + r].height = row_height(r)
            for col in COLUMN_WIDTHS:
                ws["%s%d" % (col, top + r)].font = font()
        title = ws["A%d" % (top + 1)]
        ws.merge_cells("A%d:%s%d" % (top + 1, last, top + 1))
        title.font = font(size=14, bold=True)
        title.alignment = Alignment(horizontal="center", vertical="center")
        for col in "ABCDEFGH":
            ws["%s%d" % (col, top + 2)].border = Border(bottom=THIN)
            ws["%s%d" % (col, top + 2)].font = font(size=8, color="404040")
        for r in SECTION_ROWS:
            for col in "ABCDEFGH":
                c = ws["%s%d" % (col, top + r)]
                c.fill = SECTION_FILL
                c.font = font(bold=True)
        # The comment: two lines, wrapped.
        ws.merge_cells("A%d:%s%d" % (top + 19, last, top + 20))
        ws["A%d" % (top + 19)].alignment = Alignment(wrap_text=True, vertical="top")
        # The event table: header, then 19 ruled rows; the label spans columns A and B.
        for r in range(EVENT_HEADER_ROW, BLOCK_ROWS + 1):
            ws.merge_cells("A%d:B%d" % (top + r, top + r))
            for col in "ABCDEFGH":
                c = ws["%s%d" % (col, top + r)]
                c.border = Border(left=THIN, right=THIN, top=HAIR if r > EVENT_HEADER_ROW else THIN,
                                  bottom=THIN if r in (EVENT_HEADER_ROW, BLOCK_ROWS) else HAIR)
                if r == EVENT_HEADER_ROW:
                    c.font = font(bold=True)
                    c.fill = HEADER_FILL
                    c.alignment = Alignment(horizontal="center", vertical="center", wrap_text=True)
                else:
                    c.alignment = Alignment(horizontal="left" if col in "AB" else "right")
        if b + 1 < blocks:
            ws.row_breaks.append(Break(id=top + BLOCK_ROWS))
    page_setup(ws, block_scale())


def summary_sheet(ws):
    width = {"A": 12}
    for col in SUMMARY_COLUMNS:
        ws.column_dimensions[col].width = width.get(col, 10)
    for r in range(1, SUMMARY_BOX_LAST + 1):
        ws.row_dimensions[r].height = 18
        for col in SUMMARY_COLUMNS:
            ws["%s%d" % (col, r)].font = font(size=10)
    ws.row_dimensions[1].height = 30
    ws.merge_cells("A1:I1")
    ws["A1"].font = font(size=16, bold=True)
    ws["A1"].alignment = Alignment(horizontal="center", vertical="center")
    # Item lines: a caption and room for its value, underlined as the printed page rules them.
    for name, row, col in SUMMARY_CELLS[1:]:
        cols = SUMMARY_COLUMNS[col - 1:col + 3]
        for c in cols:
            ws["%s%d" % (c, row)].border = Border(bottom=THIN)
        ws["%s%d" % (cols[0], row)].font = font(size=10, bold=True)
    # The ruled table: an undivided header band, then ruled rows of nine columns.
    ws.merge_cells("A%d:I%d" % (SUMMARY_TABLE_FIRST, SUMMARY_TABLE_FIRST))
    for r in range(SUMMARY_TABLE_FIRST, SUMMARY_TABLE_LAST + 1):
        for col in SUMMARY_COLUMNS:
            ws["%s%d" % (col, r)].border = Border(left=THIN, right=THIN, top=THIN, bottom=THIN)
    ws["A%d" % SUMMARY_TABLE_FIRST].fill = HEADER_FILL
    # The lower box.
    for r in range(SUMMARY_BOX_FIRST, SUMMARY_BOX_LAST + 1):
        ws.merge_cells("A%d:B%d" % (r, r))
        ws.merge_cells("C%d:D%d" % (r, r))
        for col in "ABCDEFGH":
            ws["%s%d" % (col, r)].border = Border(left=THIN, right=THIN, top=THIN, bottom=THIN)
    page_setup(ws, 100)
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 1


def new_workbook():
    """A workbook whose default font is Arial 10, so that column widths measure the same in
    every spreadsheet program (Arial or its metric twin Liberation Sans)."""
    wb = Workbook()
    wb._fonts[0] = Font(name=FONT, size=10)
    return wb


def save_reproducibly(wb, path):
    """Saves the workbook with fixed document dates and zip time stamps, so that the same
    description always gives the same bytes."""
    fixed = datetime.datetime(2024, 1, 1)
    wb.properties.creator = "OTDR"
    wb.properties.created = fixed
    wb.properties.modified = fixed
    buffer = io.BytesIO()
    wb.save(buffer)
    source = zipfile.ZipFile(io.BytesIO(buffer.getvalue()))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for item in source.infolist():
            data = source.read(item.filename)
            if item.filename == "docProps/core.xml":
                # openpyxl stamps the time of saving as the creation date.
                data = re.sub(rb"(<dcterms:(created|modified)[^>]*>)[^<]*", rb"\g<1>2024-01-01T00:00:00Z", data)
            info = zipfile.ZipInfo(item.filename, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(info, data)


def trace_map(language):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Cell map of the trace report (Temp1.xlsx), built by scripts/make-excel-templates.py."
             " Rows are those of the first trace block; each later trace on a page is 60 rows lower. -->",
             "<WaveReport>"]
    for n in LAYOUTS:
        tree = {}
        for entry in TRACE_CELLS:
            path, row, col, captions = entry[:4]
            attrs = {}
            if captions is not None:
                attrs["text"] = captions[language]
            attrs["row"] = str(row)
            attrs["col"] = str(col)
            if len(entry) > 4:
                attrs["unit"] = entry[4]
            tree[path] = attrs
        tree["Traces/Trace1"] = {"fromcell": PICTURE_ANCHOR}
        tree.setdefault("EventList", {})
        lines.append("  <P%d>" % n)
        lines.extend(render_tree(tree, "", 2))
        lines.append("  </P%d>" % n)
    lines.append("</WaveReport>")
    return "\n".join(lines) + "\n"


def render_tree(tree, prefix, depth):
    """The elements below `prefix`, in the order the description names them."""
    out = []
    children = []
    for path in tree:
        rest = path[len(prefix):] if path.startswith(prefix) else None
        if rest and "/" not in rest and path not in children:
            children.append(path)
    for path in children:
        name = path[len(prefix):]
        attrs = "".join(" %s=%s" % (k, quoteattr(v)) for k, v in tree[path].items())
        inner = render_tree(tree, path + "/", depth + 1)
        pad = "  " * depth
        if inner:
            out.append("%s<%s%s>" % (pad, name, attrs))
            out.extend(inner)
            out.append("%s</%s>" % (pad, name))
        else:
            out.append("%s<%s%s/>" % (pad, name, attrs))
    return out


def summary_map():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Cell map of the summary report (Temp2.xlsx), built by scripts/make-excel-templates.py. -->",
             "<SummaryReport>"]
    for name, row, col in SUMMARY_CELLS:
        lines.append("  <%s text=%s row=\"%d\" col=\"%d\"/>" % (name, quoteattr(SUMMARY_CAPTIONS[name]), row, col))
    lines.append("</SummaryReport>")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "Excel")
    os.makedirs(out, exist_ok=True)

    wb = new_workbook()
    wb.remove(wb.active)
    for n, name in zip(LAYOUTS, SHEET_NAMES):
        trace_sheet(wb.create_sheet(name), n)
    wb.active = 0
    wb.worksheets[0].sheet_view.tabSelected = True
    save_reproducibly(wb, os.path.join(out, "Temp1.xlsx"))

    wb = new_workbook()
    ws = wb.active
    ws.title = "Summary"
    ws.sheet_view.tabSelected = True
    summary_sheet(ws)
    save_reproducibly(wb, os.path.join(out, "Temp2.xlsx"))

    for file, language in TRACE_MAPS.items():
        with open(os.path.join(out, file), "w", encoding="utf-8") as f:
            f.write(trace_map(language))
    with open(os.path.join(out, "Rpt.xml"), "w", encoding="utf-8") as f:
        f.write(summary_map())


if __name__ == "__main__":
    main()
