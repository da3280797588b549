# Writes wrapside.fodt: an A4 page with 2 cm margins; each of its five paragraphs
# has a 3 x 3 cm picture anchored to it, wrapped on one side as its style says
# (the text beside it only on the picture's larger side, or only on its left, or
# only on its right), with text enough to run beside it: the largest side wrap
# with the picture 2 cm, 12 cm and 7 cm (centred) from the column's left, the
# left-only and the right-only wraps with it centred.
from gradientpng import png64

pic = png64(30, 30)
words = "horizon copper along river saddle falcon timber needle yellow granite marble meadow glacier oyster".split()
text = " ".join(words[i % len(words)] for i in range(70))
cases = [("dynamic", "2cm"), ("dynamic", "12cm"), ("dynamic", "7cm"), ("left", "7cm"), ("right", "7cm")]
styles = "".join(f'<style:style style:name="fr{i}" style:family="graphic"><style:graphic-properties style:wrap="{wrap}" '
                 f'style:horizontal-pos="from-left" style:horizontal-rel="paragraph" style:vertical-pos="top" '
                 f'style:vertical-rel="paragraph"/></style:style>' for i, (wrap, _) in enumerate(cases))
paras = "".join(f'<text:p text:style-name="Standard"><draw:frame draw:name="p{i}" draw:style-name="fr{i}" '
                f'text:anchor-type="paragraph" svg:x="{x}" svg:width="3cm" svg:height="3cm"><draw:image>'
                f'<office:binary-data>{pic}</office:binary-data></draw:image></draw:frame>Case{i} {text}.</text:p>\n'
                for i, (_, x) in enumerate(cases))
doc = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'" style:font-family-generic="roman"/></office:font-face-decls>
<office:styles><style:style style:name="Standard" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.3cm"/><style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt"/></style:style></office:styles>
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout>
{styles}
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text>
{paras}</office:text></office:body></office:document>
'''
open("wrapside.fodt", "w").write(doc)
