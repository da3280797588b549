# Writes cellplace.fodt: a table of one column 12 cm wide whose three rows each hold
# a caption, then a 3 x 2 cm picture anchored to its own paragraph and placed across
# the cell: centred, at the right, and 2 cm from the cell's left edge; then a last
# caption.
from gradientpng import png64

pic = png64(30, 20)
places = [("fc", 'style:horizontal-pos="center"', ""), ("fr", 'style:horizontal-pos="right"', ""),
          ("fx", 'style:horizontal-pos="from-left"', ' svg:x="2cm"')]
styles = "".join(f'<style:style style:name="{n}" style:family="graphic"><style:graphic-properties style:wrap="none" '
                 f'{pos} style:horizontal-rel="paragraph" style:vertical-pos="top" style:vertical-rel="paragraph"/>'
                 f'</style:style>' for n, pos, _ in places)
rows = "".join(f'<table:table-row><table:table-cell table:style-name="Cell" office:value-type="string">'
               f'<text:p text:style-name="Standard">Row {i} above</text:p><text:p text:style-name="Standard">'
               f'<draw:frame draw:name="p{i}" draw:style-name="{n}" text:anchor-type="paragraph"{x} svg:width="3cm" '
               f'svg:height="2cm"><draw:image><office:binary-data>{pic}</office:binary-data></draw:image></draw:frame>'
               f'</text:p><text:p text:style-name="Standard">Row {i} below</text:p></table:table-cell></table:table-row>'
               for i, (n, _, x) in enumerate(places))
doc = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'" style:font-family-generic="roman"/></office:font-face-decls>
<office:styles><style:style style:name="Standard" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt"/></style:style></office:styles>
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout>
<style:style style:name="Tbl" style:family="table"><style:table-properties style:width="12cm" table:align="left"/></style:style>
<style:style style:name="Cell" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #000000" fo:padding="0.1cm"/></style:style>
{styles}
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text>
<table:table table:name="Places" table:style-name="Tbl"><table:table-column/>{rows}</table:table>
<text:p text:style-name="Standard">After the table.</text:p>
</office:text></office:body></office:document>
'''
open("cellplace.fodt", "w").write(doc)
