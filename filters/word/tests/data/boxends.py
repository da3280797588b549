# Writes boxends.fodt: floating text boxes whose last paragraph is a single
# letter, anchored amid their paragraphs' text, and a bold run after an anchor
# (boxsymbol.py turns that run into symbol characters that share the anchor's run).
fs = 'draw:style-name="fr1"'
body = f'''
<text:p>A box ends <draw:frame {fs} text:anchor-type="char" draw:z-index="0" svg:x="3in" svg:y="0.1in" svg:width="2in" svg:height="0.6in"><draw:text-box><text:p>First line.</text:p><text:p>A</text:p></draw:text-box></draw:frame>in a letter.</text:p>
<text:p>A letter box <draw:frame {fs} text:anchor-type="char" draw:z-index="1" svg:x="3in" svg:y="0.1in" svg:width="1in" svg:height="0.4in"><draw:text-box><text:p>B</text:p></draw:text-box></draw:frame>stands here.</text:p>
<text:p>Symbols <text:span text:style-name="T1"><draw:frame {fs} text:anchor-type="char" draw:z-index="2" svg:x="3in" svg:y="0.1in" svg:width="1in" svg:height="0.4in"><draw:text-box><text:p>Sym box.</text:p></draw:text-box></draw:frame>abcd</text:span> follow.</text:p>
''' + ''.join(f'<text:p>Line {i} of the text that follows the boxes.</text:p>' for i in range(1, 11)) + '''
<text:p>The end.</text:p>'''
doc = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="fr1" style:family="graphic"><style:graphic-properties fo:border="0.5pt solid #000000" style:wrap="parallel" style:horizontal-pos="from-left" style:horizontal-rel="paragraph" style:vertical-pos="from-top" style:vertical-rel="paragraph"/></style:style>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:text>{body}</office:text></office:body></office:document>
'''
open('boxends.fodt', 'w').write(doc)
