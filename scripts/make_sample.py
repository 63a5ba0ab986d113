#!/usr/bin/env python3
"""Writes samples/技术标示例.docx: a small technical bid with a few deliberate faults.

The faults: a company name and a person's name (sensitive words), a red word, a heading in a
different font, Western punctuation in Chinese text, a header with a page number, a number
format that anonymous bids forbid, and a paragraph in 1.5-line spacing. Run from the project root.
"""
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" ' \
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'

BODY_RPR = '<w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体" w:hAnsi="Times New Roman"/><w:sz w:val="28"/>'
EXACT_30 = '<w:spacing w:line="600" w:lineRule="exact"/>'


def run(text, rpr=BODY_RPR):
    return f'<w:r><w:rPr>{rpr}</w:rPr><w:t xml:space="preserve">{escape(text)}</w:t></w:r>'


def para(runs, ppr=EXACT_30 + '<w:ind w:firstLineChars="200"/><w:jc w:val="both"/>'):
    return f'<w:p><w:pPr>{ppr}</w:pPr>{runs}</w:p>'


def heading(text, rpr='<w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体"/><w:sz w:val="28"/>'):
    return para(run(text, rpr), EXACT_30 + '<w:jc w:val="left"/>')


def cell(text):
    return f'<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr>{para(run(text), EXACT_30)}</w:tc>'


def table(rows):
    grid = ''.join('<w:gridCol w:w="2000"/>' for _ in rows[0])
    body = ''.join('<w:tr>' + ''.join(cell(c) for c in row) + '</w:tr>' for row in rows)
    return ('<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>'
            '<w:top w:val="single" w:sz="4"/><w:left w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/>'
            '<w:right w:val="single" w:sz="4"/><w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/>'
            f'</w:tblBorders></w:tblPr><w:tblGrid>{grid}</w:tblGrid>{body}</w:tbl>')


body = ''.join([
    heading('一、项目概述'),
    para(run('本技术方案针对某市政务信息化运维服务项目编制，严格响应招标文件的各项技术要求。')),
    para(run('我方（华信达科技有限公司）拥有十余年同类项目经验，项目经理张建国具备高级工程师资格。')),
    heading('二、总体技术方案'),
    para(run('系统采用分层架构设计，') + run('核心服务', BODY_RPR + '<w:color w:val="FF0000"/>')
         + run('部署于政务云平台，保障7×24小时稳定运行。')),
    para(run('运维团队按照ITIL流程开展工作,对事件、问题和变更实行闭环管理.')),
    heading('三、人员配置', '<w:rFonts w:eastAsia="黑体"/><w:b/><w:sz w:val="32"/>'),
    para(run('项目组人员配置如下表所示，所有人员均持证上岗。')),
    table([['岗位', '人数', '职责'], ['项目经理', '1', '全面负责'], ['运维工程师', '4', '日常运维']]),
    heading('四、质量保障措施'),
    para(run('（一）建立质量管理体系，明确各岗位质量职责。'), '<w:spacing w:line="360" w:lineRule="auto"/>'),
    para(run('1.1 每月提交运维报告，接受采购人考核。')),
    '<w:sectPr><w:headerReference w:type="default" r:id="rIdHeader"/>'
    '<w:footerReference w:type="default" r:id="rIdFooter"/>'
    '<w:pgSz w:w="11906" w:h="16838"/>'
    '<w:pgMar w:top="1417" w:right="1134" w:bottom="1134" w:left="1134" w:header="851" w:footer="992" w:gutter="0"/>'
    '</w:sectPr>',
])

document = f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document {W}><w:body>{body}</w:body></w:document>'

styles = f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles {W}><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体" w:hAnsi="Times New Roman"/><w:sz w:val="21"/></w:rPr></w:rPrDefault></w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style></w:styles>'''

header = f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:hdr {W}><w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>技术标</w:t></w:r></w:p></w:hdr>'''

footer = f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:ftr {W}><w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p></w:ftr>'''

content_types = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/><Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/><Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/></Types>'''

package_rels = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>'''

document_rels = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rIdStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rIdHeader" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/><Relationship Id="rIdFooter" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/></Relationships>'''

target = Path('samples') / '技术标示例.docx'
target.parent.mkdir(exist_ok=True)
with zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in [('[Content_Types].xml', content_types), ('_rels/.rels', package_rels),
                       ('word/document.xml', document), ('word/_rels/document.xml.rels', document_rels),
                       ('word/styles.xml', styles), ('word/header1.xml', header), ('word/footer1.xml', footer)]:
        info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, data)
print(target)
