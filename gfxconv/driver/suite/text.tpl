<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">
<HTML>
<HEAD>
<TITLE><**TITLE**%s**TITLE**></TITLE>
</HEAD>
<BODY>
<H1><**HEAD***%s**HEAD***></H1>
<DIV><**TEXT***%s**TEXT***></DIV>
<P>
<**FIRST**<A HREF="%s">Index</A>**FIRST**>
<**PREV***<A HREF="%s">Previous</A>**PREV***>
<**MODE***<A HREF="%s">Picture version</A>**MODE***>
<**NEXT***<A HREF="%s">Next</A>**NEXT***>
</P>
<P><**NOTES**%s**NOTES**></P>
</BODY>
</HTML>
