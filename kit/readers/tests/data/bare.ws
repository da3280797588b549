onetwo
