#!/usr/bin/env python3
"""Writes the seed inputs of a fuzz target into a folder (never into the repository).

  make_seeds.py package OUT [CORPUS] [COUNT]   documents: fixtures made here, plus COUNT
                                                .docx files of CORPUS (0: all) whose part list
                                                fits MAX_SEED, spread over their sizes, as
                                                plain-text part lists and, when small, as ZIPs
  make_seeds.py settings OUT SAMPLES_DIR       settings files
  make_seeds.py tender OUT                     tender requirements: texts (UTF-8 and GB18030),
                                                .docx part lists and PDFs with a text layer

The plain-text part list is the fuzzers' input form (fuzz/fuzz_package.h): "@@@ name" lines
open each part.
"""
import hashlib
import os
import sys
import zipfile

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" ' \
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
# Seeds stay below the targets' -max_len (scripts/fuzz.sh): a larger seed is cut there, and a
# large input makes every execution slow (the whole check under the sanitizers).
MAX_SEED = 60_000
MAX_RAW = 60_000


def document(body):
    return f'<?xml version="1.0" encoding="UTF-8"?><w:document {W}><w:body>{body}</w:body></w:document>'


def p(inner, ppr=''):
    return f'<w:p>{"<w:pPr>" + ppr + "</w:pPr>" if ppr else ""}{inner}</w:p>'


def r(text, rpr=''):
    return f'<w:r>{"<w:rPr>" + rpr + "</w:rPr>" if rpr else ""}<w:t xml:space="preserve">{text}</w:t></w:r>'


SECT = ('<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/><w:footerReference w:type="default" r:id="rIdF"/>'
        '<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1134" w:bottom="1134" w:left="1134" '
        'w:header="851" w:footer="992" w:gutter="0"/></w:sectPr>')
RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships '
        'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" '
        'Target="styles.xml"/>'
        '<Relationship Id="rIdH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" '
        'Target="header1.xml"/>'
        '<Relationship Id="rIdF" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" '
        'Target="footer1.xml"/></Relationships>')
STYLES = (f'<?xml version="1.0" encoding="UTF-8"?><w:styles {W}><w:docDefaults><w:rPrDefault><w:rPr>'
          '<w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体"/><w:sz w:val="28"/></w:rPr></w:rPrDefault>'
          '</w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>'
          '<w:pPr><w:spacing w:line="600" w:lineRule="exact"/></w:pPr></w:style>'
          '<w:style w:type="paragraph" w:styleId="Heading1"><w:basedOn w:val="Normal"/><w:pPr><w:outlineLvl w:val="0"/>'
          '</w:pPr><w:rPr><w:b/></w:rPr></w:style></w:styles>')


def header(kind, text):
    return f'<?xml version="1.0" encoding="UTF-8"?><w:{kind} {W}>{p(r(text))}</w:{kind}>'


def parts(pairs):
    return ''.join(f'@@@ {name}\n{content}\n' for name, content in pairs).encode('utf-8')


def fixtures():
    table = ('<w:tbl><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>'
             '<w:tr><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr>' + p(r('某某公司')) + '</w:tc></w:tr>'
             '<w:tr><w:tc><w:tcPr><w:vMerge w:val="restart"/></w:tcPr>' + p(r('甲')) + '</w:tc>'
             '<w:tc>' + p(r('乙')) + '</w:tc></w:tr></w:tbl>')
    bodies = [
        p(r('本公司（某某公司）承诺，') + r('严格按照招标文件', '<w:b/><w:color w:val="FF0000"/>')),
        p(r('一、总体方案'), '<w:pStyle w:val="Heading1"/><w:jc w:val="center"/>') + p(r('正文, 英文标点.')),
        table + p(''),
        p('<w:hyperlink r:id="rIdX">' + r('链接某某') + '</w:hyperlink>' + r('\t', '<w:highlight w:val="green"/>')),
        p(r('图1 示意图') + '<w:r><w:drawing><wp:inline xmlns:wp="http://schemas.openxmlformats.org/'
          'drawingml/2006/wordprocessingDrawing"/></w:drawing></w:r>'),
        p(r('第一页')) + p('<w:r><w:br w:type="page"/></w:r>') + p('') + p(r('第三页')),
        p(r('行距'), '<w:spacing w:line="240" w:lineRule="auto" w:before="100" w:after="100"/><w:ind w:firstLine="560"/>'),
        p(r('编号'), '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>'),
    ]
    out = []
    for body in bodies:
        out.append(document(body + SECT).encode('utf-8'))
        out.append(parts([('word/document.xml', document(body + SECT)), ('word/_rels/document.xml.rels', RELS),
                          ('word/styles.xml', STYLES), ('word/header1.xml', header('hdr', '某某公司投标文件')),
                          ('word/footer1.xml', header('ftr', '第 1 页'))]))
    return out


def part_list(path):
    try:
        with zipfile.ZipFile(path) as z:
            pairs = [(i.filename, z.read(i).decode('utf-8', 'replace')) for i in z.infolist()
                     if i.filename.endswith(('.xml', '.rels')) and i.file_size <= MAX_SEED]
    except Exception:
        return None
    seed = parts(sorted(pairs, key=lambda nc: nc[0] != 'word/document.xml'))
    return seed if len(seed) <= MAX_SEED else None


def corpus_seeds(corpus, count):
    docs = []
    for folder, _, files in os.walk(corpus):
        for name in files:
            path = os.path.join(folder, name)
            if name.lower().endswith('.docx') or 'broken' in path.split(os.sep):
                docs.append((os.path.getsize(path), path))
    docs.sort()
    seeds = []
    for size, path in docs:
        raw = None
        if size <= MAX_RAW:
            with open(path, 'rb') as f:
                raw = f.read()
        listed = part_list(path)
        if raw or listed:
            seeds.append((raw, listed))
    if count and len(seeds) > count:
        # Every k-th by size: small documents and the largest that fit, not only the smallest.
        step = len(seeds) / count
        seeds = [seeds[int(i * step)] for i in range(count)]
    for raw, listed in seeds:
        if raw:
            yield raw
        if listed:
            yield listed


def settings_seeds(samples):
    yield b'{}'
    yield b'{"font_size": 12.0, "enabled_checks": [3, 1, 3], "unknown": null}'
    yield '{"sensitive_words": ["某某", "公司"], "line_spacing": "28.0磅", "margin_top": 3}'.encode('utf-8')
    yield b'{"enabled_checks": "1", "font_size": "14", "chart_start_page": 1e400}'
    yield b'[1, 2]'
    yield b'{"paper_size": "A4", '
    path = os.path.join(samples, 'sample_config.json')
    if os.path.exists(path):
        with open(path, 'rb') as f:
            yield f.read()


def tender_seeds():
    texts = [
        '附表七 技术暗标编制及装订要求\n1.纸张：A4纸，纵向\n2.页边距：上、下2.5厘米，左、右2.8厘米\n'
        '3.正文字体：仿宋_GB2312，小四号；行间距固定值28磅\n4.一级标题黑体三号加粗，表格内文字五号宋体\n'
        '5.不得设置页眉页脚及页码；目录不得显示页码\n6.技术暗标采用胶装，正本一份，副本四份。',
        '技术标编制要求：左边距30mm，其余三边均为25mm。正文用3号仿宋（不得加粗）。单倍行距。文字一律黑色。'
        '页码居中置于页面底端，五号字。首行缩进2字符，两端对齐。不得出现空白页。',
        '暗標編製要求：頁邊距上下各25毫米，左右各20毫米；字體顏色均為黑色；1.5倍行距。',
        '',
    ]
    for t in texts:
        yield t.encode('utf-8')
    yield texts[0].encode('gb18030')
    for t in texts[:2]:
        lines = t.split('\n')
        row = ('<w:tbl><w:tr><w:tc>' + p(r('字体')) + '</w:tc><w:tc>' + p(r(lines[-1])) + '</w:tc></w:tr></w:tbl>')
        body = ''.join(p(r(line)) for line in lines) + row
        yield parts([('word/document.xml', document(body))])
        yield pdf(lines)


def pdf(lines):
    """A one-page PDF whose text layer holds `lines`: a CID font with a ToUnicode map, as
    Chinese PDFs carry, so the text comes out as the characters (no glyphs are needed)."""
    chars = sorted({c for line in lines for c in line})
    cid = {c: i + 1 for i, c in enumerate(chars)}
    cmap = ('/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Seed def '
            '1 begincodespacerange <0000> <FFFF> endcodespacerange\n')
    for start in range(0, len(chars), 100):
        chunk = chars[start:start + 100]
        cmap += f'{len(chunk)} beginbfchar\n' + ''.join(
            f'<{cid[c]:04X}> <{c.encode("utf-16-be").hex().upper()}>\n' for c in chunk) + 'endbfchar\n'
    cmap += 'endcmap CMapName currentdict /CMap defineresource pop end end'
    content = 'BT /F1 12 Tf 14 TL 50 800 Td ' + ' '.join(
        '<' + ''.join(f'{cid[c]:04X}' for c in line) + '> Tj T*' for line in lines) + ' ET'
    objects = [
        '<< /Type /Catalog /Pages 2 0 R >>',
        '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
        '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> '
        '/Contents 5 0 R >>',
        '<< /Type /Font /Subtype /Type0 /BaseFont /STSong-Light /Encoding /Identity-H '
        '/DescendantFonts [6 0 R] /ToUnicode 7 0 R >>',
        f'<< /Length {len(content)} >>\nstream\n{content}\nendstream',
        '<< /Type /Font /Subtype /CIDFontType0 /BaseFont /STSong-Light '
        '/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>',
        f'<< /Length {len(cmap)} >>\nstream\n{cmap}\nendstream',
    ]
    out = '%PDF-1.4\n'
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f'{i} 0 obj\n{body}\nendobj\n'
    xref = len(out)
    out += f'xref\n0 {len(objects) + 1}\n0000000000 65535 f \n' + ''.join(f'{o:010d} 00000 n \n' for o in offsets)
    out += f'trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n'
    return out.encode('ascii')


def main():
    kind, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    if kind == 'package':
        seeds = list(fixtures())
        if len(sys.argv) > 3 and os.path.isdir(sys.argv[3]):
            seeds += corpus_seeds(sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 0)
    elif kind == 'tender':
        seeds = tender_seeds()
    else:
        seeds = settings_seeds(sys.argv[3])
    for seed in seeds:
        with open(os.path.join(out, hashlib.sha1(seed).hexdigest()), 'wb') as f:
            f.write(seed)


if __name__ == '__main__':
    main()
