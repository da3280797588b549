text
ÿabc