<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">
<HTML>
<HEAD>
<TITLE><**TITLE**%s**TITLE**></TITLE>
</HEAD>
<BODY>
<H1><**HEAD***%s**HEAD***></H1>
<P><**IMAGE**<IMG SRC="%s" ALT="Slide picture">**IMAGE**></P>
<P>
<**FIRST**<A HREF="%s"><IMG SRC="gfx_one.gif" ALT="Index"></A>**FIRST**>
<**PREV***<A HREF="%s"><IMG SRC="gfx_prev.gif" ALT="Previous"></A>**PREV***>
<**MODE***<A HREF="%s"><IMG SRC="gfx_text.gif" ALT="Text version"></A>**MODE***>
<**NEXT***<A HREF="%s"><IMG SRC="gfx_next.gif" ALT="Next"></A>**NEXT***>
</P>
<P><**NOTES**%s**NOTES**></P>
</BODY>
</HTML>
